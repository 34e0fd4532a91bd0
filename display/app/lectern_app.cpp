// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lectern_app.h"

#include <QApplication>

#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>

#include "app/lectern_window.h"

namespace corvan::display {

// Runs the message viewer from its arguments to the end of the event loop, which is entered only
// when the window could load its message.
int runLectern(int argc, char** argv) {
  platform::catchCloseSignals();
  QApplication app(argc, argv);
  const std::string commandLine = platform::joinArguments(argc, argv);
  LecternWindow window(platform::corvanIni());
  if (!window.start(commandLine)) return 1;
  switch (platform::startShowState()) {
    // A hidden start still enters the event loop, just without showing the window.
    case platform::ShowState::Hidden:
      break;
    case platform::ShowState::Minimized:
    case platform::ShowState::MinNoActive:
      window.showMinimized();
      break;
    default:
      window.show();
      break;
  }
  window.setFocus();

  // Signals are caught from the start, but can only be tied to closing the window once it exists.
  platform::closeOnSignals(&window, [&window] { window.close(); });
  return app.exec();
}

}  // namespace corvan::display
