// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/keps.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace corvan::satsim {

// Turns orbital elements into three-line text: the name, then two fixed-column lines. Each line is
// printed as 68 characters, and the digit sum modulo 10, a minus counting as 1, becomes the 69th.
int tleChecksum(const std::string& line68) {
  int sum = 0;
  for (char c : line68) {
    if (c >= '0' && c <= '9') sum += c - '0';
    else if (c == '-') sum += 1;
  }
  return sum % 10;
}

std::string formatTle(const Elements& e) {
  const std::time_t t = static_cast<std::time_t>(e.epochUnix);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // tm_yday counts from 0, so noon on 1 January gives 1.5.
  const double day = tm.tm_yday + 1 + (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
  const long ndot = std::lround(std::fabs(e.meanMotionDot) * 1e8);
  char l1[80];
  // The sign and the point are printed apart from the digits, so 0.00001234 arrives as 1234 and
  // prints as .00001234.
  std::snprintf(l1, sizeof l1, "1 %05uU 99001A   %02d%012.8f %c.%08ld  00000-0  10000-3 0 %4u",
                e.catalog % 100000, tm.tm_year % 100, day, e.meanMotionDot < 0 ? '-' : ' ', ndot % 100000000,
                e.elementSet % 10000);
  char l2[80];
  // Eccentricity has an implied point: 0.0012345 prints as 0012345.
  std::snprintf(l2, sizeof l2, "2 %05u %8.4f %8.4f %07ld %8.4f %8.4f %11.8f%5u", e.catalog % 100000, e.inclination,
                e.raan, std::lround(e.eccentricity * 1e7) % 10000000, e.argPerigee, e.meanAnomaly, e.meanMotion,
                e.revolution % 100000);
  std::string line1(l1), line2(l2);
  line1 += static_cast<char>('0' + tleChecksum(line1));
  line2 += static_cast<char>('0' + tleChecksum(line2));
  return e.name + "\n" + line1 + "\n" + line2 + "\n";
}

}  // namespace corvan::satsim
