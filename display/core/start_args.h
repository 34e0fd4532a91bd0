// SPDX-License-Identifier: GPL-3.0-or-later
// The start arguments of the message display program: key~value pairs, one a
// line, as the browser writes them ("F~%s\nS~%s\nN~%lu\nD~%s\nA~%s\nT~%s\nK~%s\n").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <corvan/shared/start_args.h>

namespace corvan::display {

// Longest value kept per key, in characters.
inline constexpr std::size_t kMaxPath = 120;
inline constexpr std::size_t kMaxSatellite = 12;
inline constexpr std::size_t kMaxText = 200;

struct StartArgs {
  std::string path;         // F~ the message file
  std::string satellite;    // S~
  std::string destination;  // D~ shown as To
  std::string source;       // A~ shown as From, addressee of a reply
  std::string title;        // T~
  std::string keywords;     // K~
  std::uint32_t fileNumber = 0;  // N~ decimal
};

// The value of one key, empty when it is missing (see <corvan/shared/start_args.h>).
using shared::argumentValue;

// The leading decimal digits of text (blanks and one '+' allowed first) as an
// unsigned 32-bit number, saturated at 0xFFFFFFFF; 0 without digits.
std::uint32_t decimalNumber(std::string_view text);

// All keys of the command line; a missing key leaves its field empty (0).
StartArgs parseStartArgs(std::string_view commandLine);

}  // namespace corvan::display
