// SPDX-License-Identifier: GPL-3.0-or-later
// `helmsman --passes`: the pass list printed to a stream, without a window.
#pragma once

#include <cstdio>

#include <corvan/helmsman/command_line.h>
#include <corvan/helmsman/settings.h>

namespace corvan::helmsman {

// Prints the pass list from now (or command.from) and returns the exit
// status: 0, or 1 with a line on err when the station's position is not set,
// no satellite has keps, or the one named has none.
int runPasses(const CommandLine& command, const HelmsmanSettings& settings, double now, std::FILE* out,
              std::FILE* err);

}  // namespace corvan::helmsman
