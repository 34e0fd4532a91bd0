// SPDX-License-Identifier: GPL-3.0-or-later
// `tavo --init`: writes a first CORVAN.INI into the configuration folder
// from the options given, asking on the terminal for the rest.
#pragma once

#include "core/command_line.h"

namespace corvan::engine::app {

// The exit status (kExitOk, kExitInitRefused, kExitInitFailed).
int runInit(InitAnswers answers, bool answered);

}  // namespace corvan::engine::app
