// SPDX-License-Identifier: GPL-3.0-or-later
// How long to wait before trying a lost link again (the TNC port, the
// broker): 1 s, then twice the last wait, at most 60 s.
#pragma once

#include <algorithm>
#include <cstdint>

namespace corvan::engine {

inline constexpr std::uint32_t kFirstRetryMs = 1000;
inline constexpr std::uint32_t kLongestRetryMs = 60000;

// The wait after `lastMs` (0: the first try).
constexpr std::uint32_t nextRetryDelayMs(std::uint32_t lastMs) {
  return lastMs == 0 ? kFirstRetryMs : std::min(lastMs * 2, kLongestRetryMs);
}

}  // namespace corvan::engine
