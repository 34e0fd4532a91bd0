// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar times in UTC as the suite prints them and takes them on command
// lines: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DDTHH:MM:SS".
#pragma once

#include <optional>
#include <string_view>

namespace corvan::shared {

// Seconds since 1970 (UTC); nullopt for anything else or a field out of range.
std::optional<double> parseUtcDateTime(std::string_view text);

}  // namespace corvan::shared
