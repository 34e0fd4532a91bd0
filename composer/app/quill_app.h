// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvan::composer {

// The whole program: settings, command line, the window, its event loop.
int runQuill(int argc, char** argv);

}  // namespace corvan::composer
