// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/start_args.h"

namespace corvan::display {

// Fills StartArgs from the command line by looking up each key separately, cutting each value to
// its limit. Only the file number is converted further, by reading its leading digits.
std::uint32_t decimalNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked after every digit, so value is at most 32 bits wide before the next multiplication
    // and cannot overflow 64 bits: "4294967296" gives 4294967295.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(value);
}

StartArgs parseStartArgs(std::string_view commandLine) {
  StartArgs a;
  a.path = argumentValue(commandLine, "F~", kMaxPath);
  a.satellite = argumentValue(commandLine, "S~", kMaxSatellite);
  a.destination = argumentValue(commandLine, "D~", kMaxText);
  a.source = argumentValue(commandLine, "A~", kMaxText);
  a.title = argumentValue(commandLine, "T~", kMaxText);
  a.keywords = argumentValue(commandLine, "K~", kMaxText);
  // The number's text is kept no longer than any other value before it is read.
  a.fileNumber = decimalNumber(argumentValue(commandLine, "N~", kMaxText));
  return a;
}

}  // namespace corvan::display
