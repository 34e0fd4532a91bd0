// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_text.h"

#include <ctime>

#include "core/engine.h"

namespace corvan::engine {

namespace {
// Turns a 32-bit Unix time into fixed-width text for messages and log names; both public functions
// go through this one breakdown, in UTC or local time.
std::tm breakDown(std::uint32_t t, bool utc) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (utc)
    gmtime_r(&tt, &tm);
  else
    localtime_r(&tt, &tm);
  return tm;
}
}  // namespace

std::string clockText(std::uint32_t t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = breakDown(t, true);
  return format("%02d:%02d:%02d %02d %s %04d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900);
}

std::string logFileName(std::uint32_t t, std::string_view ext, bool utc) {
  const std::tm tm = breakDown(t, utc);
  // tm_year counts from 1900, so 2024 is 124 and % 100 gives 24; the precision bounds ext, which
  // need not end in a NUL.
  return format("%02d%02d%02d%02d.%.*s", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                static_cast<int>(ext.size()), ext.data());
}

}  // namespace corvan::engine
