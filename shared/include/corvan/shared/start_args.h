// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's start arguments: key~value pairs separated by line feeds, as
// one program writes them onto another's command line ("S~%s",
// "D~%s\nS~%s\nT~%s\nF~%s", "F~%s\nS~%s\nN~%lu\n...").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvan::shared {

// The value of one key (for example "S~"): from the character after the key
// to the next line feed or the end, cut to maxChars; empty, with *found
// false, when the key is missing. A key counts only at the start of the
// text or right after a line feed: a value that holds the same two
// characters (a title "see F~x", a DOS short name "C:\PROGRA~1") is never
// taken for a key.
std::string argumentValue(std::string_view commandLine, std::string_view key, std::size_t maxChars,
                          bool* found = nullptr);

}  // namespace corvan::shared
