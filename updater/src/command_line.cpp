// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/command_line.h>

namespace corvan::updater {

std::optional<OrreryCommand> parseOrreryCommandLine(std::string_view line) {
  const auto f = line.find("F~");
  const auto k = line.find("K~");
  if (f == std::string_view::npos || k == std::string_view::npos) return std::nullopt;

  OrreryCommand command;
  const std::string_view afterK = line.substr(k + 2);
  if (afterK.empty()) return std::nullopt;
  switch (afterK.front()) {
    case 'A': command.layout = KepsLayout::Verbose; break;
    case 'N': command.layout = KepsLayout::TwoLine; break;
    default: return std::nullopt;
  }

  std::string_view path = line.substr(f + 2);
  path = path.substr(0, path.find(' '));
  command.kepsFile = std::string(path.substr(0, kMaxKepsPathChars));
  return command;
}

std::string kepsFileDisplayName(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace corvan::updater
