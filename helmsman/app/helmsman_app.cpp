// SPDX-License-Identifier: GPL-3.0-or-later
#include "helmsman_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <corvan/helmsman/command_line.h>
#include <corvan/helmsman/passes_run.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>

#include "headless.h"
#include "helmsman_window.h"

namespace corvan::helmsman {

// Parses the command line and picks one of three ways to run: print passes, track without a
// window, or open the window. A bad command line ends with code 2 before any settings are read.
int helmsmanMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto command = parseCommandLine(args, &error);
  if (!command) {
    std::fprintf(stderr, "helmsman: %s\n", error.c_str());
    std::fprintf(stderr, "usage: helmsman [--headless] [--from TIME] [--speed N] | --passes [SAT] [HOURS] [--from TIME]\n"
                         "(helmsman --help says more)\n");
    return 2;
  }
  HelmsmanSettings settings = readSettings(platform::corvanIni());
  if (command->mode == RunMode::Passes)
    return runPasses(*command, settings, static_cast<double>(std::time(nullptr)), stdout, stderr);
  // This returns before QApplication exists, so no display is needed; runHeadless() makes its own
  // application object.
  if (command->mode == RunMode::Headless) return app::runHeadless(argc, argv, *command, std::move(settings));

  QApplication application(argc, argv);
  app::HelmsmanWindow window(std::move(settings), command->from, command->speed);
  // A signal takes the same path as closing the window by hand, so closeEvent() stops the runtime.
  platform::closeOnSignals(&window, [&window] { window.close(); });
  window.show();
  return application.exec();
}

}  // namespace corvan::helmsman
