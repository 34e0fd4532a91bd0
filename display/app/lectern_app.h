// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvan::display {

// The whole program: the command line (the arguments joined by blanks), the
// window, the event loop; SIGTERM and SIGINT close the window as its close
// does. 1 when the message could not be shown.
int runLectern(int argc, char** argv);

}  // namespace corvan::display
