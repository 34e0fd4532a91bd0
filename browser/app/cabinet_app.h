// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvan::browser {

// The whole program: one instance per user, the main window, the command
// line (a satellite name), the event loop; SIGTERM and SIGINT close the
// window as the window's close does.
int runCabinet(int argc, char** argv);

}  // namespace corvan::browser
