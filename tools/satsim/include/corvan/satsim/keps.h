// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's own Keplerian elements as a two-line element set, for the
// KEPSET frame and the sample keps bulletin.
#pragma once

#include <cstdint>
#include <string>

namespace corvan::satsim {

struct Elements {
  std::string name = "PACSIM";
  std::uint32_t catalog = 59990;   // 1..99999; the station keps store keys 16 bits
  std::uint32_t elementSet = 101;  // 0..9999
  std::uint32_t epochUnix = 0;     // epoch, seconds since 1970
  double meanMotionDot = 0.00000123;
  double inclination = 98.6012;
  double raan = 123.4567;
  double eccentricity = 0.0012345;  // below 1
  double argPerigee = 256.789;
  double meanAnomaly = 103.2109;
  double meanMotion = 14.30112233;
  std::uint32_t revolution = 4321;  // 0..99999
};

// The TLE line's check digit: the sum of its digits, minus signs counting 1, mod 10.
int tleChecksum(const std::string& line68);

// Name line, line 1, line 2, each ended by a line feed.
std::string formatTle(const Elements& e);

}  // namespace corvan::satsim
