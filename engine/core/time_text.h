// SPDX-License-Identifier: GPL-3.0-or-later
// Times as the engine writes them in messages and file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvan::engine {

// "%H:%M:%S %d %b %Y" of t broken down without time-zone correction, with
// English month names whatever the locale.
std::string clockText(std::uint32_t unixTime);

// "%y%m%d%H.<ext>": two digits each of year, month, day and hour of t, broken
// down without zone correction (utc) or in local time.
std::string logFileName(std::uint32_t unixTime, std::string_view ext, bool utc);

}  // namespace corvan::engine
