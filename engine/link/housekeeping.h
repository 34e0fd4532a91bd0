// SPDX-License-Identifier: GPL-3.0-or-later
// A station alone for weeks: the KISS and telemetry logs start a new file
// each hour (their names carry the hour), logs older than "Keep Logs" days
// are removed, and so are the pieces (.ACT, .HOL) of files not heard for
// "Keep Partial" days, or at once when the satellite said it does not have
// the file (its request status is ERROR). Both keys are read from [TAVO],
// then the satellite's section; 0 keeps everything for that long. For test
// runs, [TAVO] "Housekeeping Seconds" replaces the hour between two looks.
#pragma once

#include <cstdint>

namespace corvan::engine {

struct Engine;

inline constexpr int kDefaultKeepLogDays = 14;
inline constexpr int kDefaultKeepPartialDays = 30;

// From the poll timer, inside a session: the hourly roll-over, and once an
// hour the removal of old logs and stale partial downloads.
void keepHouse(Engine& engine);

// The removals on their own, at `now` (seconds since 1970); how many files
// (logs) or downloads (partial pairs) went. Files of an open reception slot
// and the logs open now are never touched.
int removeOldLogs(Engine& engine, std::uint32_t now, int days);
int removeStalePartials(Engine& engine, std::uint32_t now, int days);

}  // namespace corvan::engine
