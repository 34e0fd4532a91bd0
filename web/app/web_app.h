// SPDX-License-Identifier: GPL-3.0-or-later
// corvan-web as a program: the settings, the safety rule, the server on its
// address, the feed, the bus and the controller, on one event loop.
#pragma once

#include <optional>
#include <string>

namespace corvan::web::app {

struct RunOptions {
  std::optional<std::string> listen;  // --listen, over [Web] Listen
  std::optional<int> port;            // --port, over [Web] Port (0: any free port)
};

// Runs until SIGTERM or SIGINT. Exit status: 0 ended, 1 it cannot listen or
// its files are missing, 2 the settings are not safe.
int runWebView(int argc, char** argv, const RunOptions& options);

// --set-password: reads the password from standard input (twice, without
// echo, on a terminal) and writes its hash to the password file (mode 0600).
int setPassword();

}  // namespace corvan::web::app
