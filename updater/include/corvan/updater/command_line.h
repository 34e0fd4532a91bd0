// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's command line: "F~<keps file> K~<layout letter>", the two
// arguments separated by a blank. Each key is found by substring search.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::updater {

// The F~ value is cut to this many characters.
inline constexpr std::size_t kMaxKepsPathChars = 114;

enum class KepsLayout {
  Verbose,  // "A": the Verbose layout, merged into the store
  TwoLine,  // "N": the two-line layout, for which the updater does nothing
};

struct OrreryCommand {
  std::string kepsFile;  // the F~ value as given (a stored path, '\' allowed)
  KepsLayout layout = KepsLayout::Verbose;
};

// The F~ value runs from after the key to the next blank (at most 114
// characters); the first character after K~ selects the layout. nullopt when
// F~ or K~ is missing or the letter is neither 'A' nor 'N': the program then
// ends at once without a window.
std::optional<OrreryCommand> parseOrreryCommandLine(std::string_view line);

// The keps file's name for the success notice: the part after the last
// backslash (or slash, the separator of paths given on Linux).
std::string kepsFileDisplayName(std::string_view path);

}  // namespace corvan::updater
