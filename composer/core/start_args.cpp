#include "core/start_args.h"

#include <algorithm>
#include <cctype>

namespace corvan::composer {

std::string argumentValue(std::string_view commandLine, std::string_view key, std::size_t maxChars,
                          bool* found) {
  if (found) *found = false;
  std::size_t at = 0;
  while (true) {
    at = commandLine.find(key, at);
    if (at == std::string_view::npos) return {};
    if (at == 0 || commandLine[at - 1] == '\n') break;
    ++at;
  }
  if (found) *found = true;
  const std::size_t from = at + key.size();
  std::size_t to = commandLine.find('\n', from);
  if (to == std::string_view::npos) to = commandLine.size();
  return std::string(commandLine.substr(from, std::min(to - from, maxChars)));
}

std::string replyTitle(std::string_view title) {
  if (title.size() >= 2 && std::toupper(static_cast<unsigned char>(title[0])) == 'R' &&
      std::toupper(static_cast<unsigned char>(title[1])) == 'E')
    return std::string(title);
  std::string t = "Re: " + std::string(title);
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
