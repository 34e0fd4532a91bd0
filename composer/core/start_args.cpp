// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/start_args.h"

#include <algorithm>
#include <cctype>

namespace corvan::composer {

// Reads the composer's start text one key at a time into StartArgs and derives the reply title
// from the T~ value.
std::string replyTitle(std::string_view title) {
  if (title.size() >= 2 && std::toupper(static_cast<unsigned char>(title[0])) == 'R' &&
      std::toupper(static_cast<unsigned char>(title[1])) == 'E')
    return std::string(title);
  std::string t = "Re: " + std::string(title);
  // A title at the full 47 characters grows to 51 with the prefix, so this cut drops its last
  // character.
  if (t.size() > kMaxTitle) t.resize(kMaxTitle);
  return t;
}

StartArgs parseStartArgs(std::string_view commandLine) {
  StartArgs a;
  a.originalMessage = argumentValue(commandLine, "F~", kMaxOriginalPath, &a.reply);
  a.satellite = argumentValue(commandLine, "S~", kMaxSatelliteName);
  a.to = argumentValue(commandLine, "D~", kMaxDestination);
  bool hasTitle = false;
  std::string title = argumentValue(commandLine, "T~", kMaxStartTitle, &hasTitle);
  // The flag keeps a missing T~ apart from an empty one: without the key the title stays empty
  // instead of becoming "Re: ".
  if (hasTitle) a.title = replyTitle(title);
  return a;
}

std::string commandLineFromArgs(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += '\n';
    line += argv[i];
  }
  return line;
}

}  // namespace corvan::composer
