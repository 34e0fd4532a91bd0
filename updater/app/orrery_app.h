// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's start: command line, single instance, window or no display.
#pragma once

namespace corvan::updater {

// The whole program; its result is the process exit code: 0 after a run (or
// at once for a command line without F~ and K~), -1 when another updater runs.
int orreryMain(int argc, char** argv);

}  // namespace corvan::updater
