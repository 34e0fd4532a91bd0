// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/utc_time.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace corvan::shared {

// Turns "YYYY-MM-DD", alone or followed by a space or T and a time, into seconds since 1970 in
// UTC. Text that does not fit in full gives no value.
std::optional<double> parseUtcDateTime(std::string_view view) {
  const std::string text(view);
  int y, mo, d, h = 0, mi = 0, s = 0;
  char sep = ' ';
  int used = 0;
  // %n stores the characters consumed but does not add to n, so a full date and time gives 7.
  // Comparing used with the length then refuses trailing text.
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used);
  if (n == 3 && text.size() == 10) {
    h = mi = s = 0;
  } else if (n != 7 || (sep != ' ' && sep != 'T') || static_cast<std::size_t>(used) != text.size()) {
    return std::nullopt;
  }
  // A second of 60 is let through for leap seconds; timegm carries it into the next minute.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<double>(timegm(&tm));
}

}  // namespace corvan::shared
