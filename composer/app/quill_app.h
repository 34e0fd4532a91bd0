#pragma once

namespace corvan::composer {

// The whole program: settings, command line, the window, its event loop.
int runQuill(int argc, char** argv);

}  // namespace corvan::composer
