// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/start_args.h>

#include <algorithm>

namespace corvan::shared {

// Looks up a value in a newline-separated argument text. The key must stand at the start of a
// line, and the value is the rest of that line, cut to maxChars. The found flag separates an empty
// value from a missing key.
std::string argumentValue(std::string_view commandLine, std::string_view key, std::size_t maxChars,
                          bool* found) {
  if (found) *found = false;
  std::size_t at = 0;
  while (true) {
    at = commandLine.find(key, at);
    if (at == std::string_view::npos) return {};
    if (at == 0 || commandLine[at - 1] == '\n') break;
    // The match was inside a line, as "b=" in "ab=1", so the search resumes one character further
    // on.
    ++at;
  }
  if (found) *found = true;
  const std::size_t from = at + key.size();
  std::size_t to = commandLine.find('\n', from);
  if (to == std::string_view::npos) to = commandLine.size();
  return std::string(commandLine.substr(from, std::min(to - from, maxChars)));
}

}  // namespace corvan::shared
