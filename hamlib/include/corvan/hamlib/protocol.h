// SPDX-License-Identifier: GPL-3.0-or-later
// The text protocol of the rotor and radio daemons: one command line out,
// value lines or one "RPRT n" line back. Pure functions: the commands this
// driver sends and the readings of the answers, bounds-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::hamlib {

// "RPRT n" (n an optional sign and digits, nothing else after blanks): n.
std::optional<int> parseReport(std::string_view line);

// A decimal number with an optional sign, fraction and exponent, as the
// daemons print positions and frequencies; nothing else on the line.
std::optional<double> parseNumber(std::string_view line);

// Whole hertz of a frequency line (0 .. 4294967295, rounded).
std::optional<std::uint32_t> parseFrequency(std::string_view line);

// Degrees rounded to whole degrees: the azimuth brought into 0..359, the
// elevation kept signed (-32768..32767).
std::uint16_t wholeAzimuth(double degrees);
std::int16_t wholeElevation(double degrees);

// "P az el": an az of 0..359 brought into from..from+359 (from is 0 or
// -180, how the rotor counts), any other az (a place on an overlap rotor,
// -20 or 380) sent as it is; el as signed whole degrees (over 90 for a rotor
// that flips over).
std::string setPositionCommand(int azimuth, int elevation, int azimuthFrom);

// The suite's mode codes and the daemon's mode names. nullopt: a code the
// daemon has no name for (nothing is sent).
std::optional<std::string_view> modeName(std::uint32_t mode);
// 0 for a name the suite has no code for.
std::uint32_t modeCode(std::string_view name);

}  // namespace corvan::hamlib
