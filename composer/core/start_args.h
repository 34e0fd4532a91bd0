// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's start arguments: key~value pairs separated by line feeds, as
// the engine ("S~%s"), the browser and the display program write them
// ("D~%s\nS~%s\nT~%s\nF~%s").
#pragma once

#include <string>
#include <string_view>

#include <corvan/shared/start_args.h>

namespace corvan::composer {

// Longest value kept per key, in characters.
inline constexpr std::size_t kMaxOriginalPath = 99;
inline constexpr std::size_t kMaxSatelliteName = 12;
inline constexpr std::size_t kMaxDestination = 30;
inline constexpr std::size_t kMaxStartTitle = 47;
inline constexpr std::size_t kMaxTitle = 50;

struct StartArgs {
  std::string originalMessage;  // F~ the message being answered
  bool reply = false;           // an F~ key was given
  std::string satellite;        // S~ to preselect
  std::string to;               // D~
  std::string title;            // T~, with "Re: " in front unless it starts with RE
};

// The value of one key (see <corvan/shared/start_args.h>).
using shared::argumentValue;

// The title a reply starts with: unchanged when its first two letters are RE
// in any case, else "Re: " in front, cut to 50 characters.
std::string replyTitle(std::string_view title);

StartArgs parseStartArgs(std::string_view commandLine);

// The command line rebuilt from the program's arguments. The suite's programs
// pass the whole text as one argument; arguments typed separately
// ("quill S~AO-16 D~N0CALL") are joined with line feeds so that each is a key
// of its own.
std::string commandLineFromArgs(int argc, char** argv);

}  // namespace corvan::composer
