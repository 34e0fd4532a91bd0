// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cabinet_app.h"

#include <QApplication>
#include <QTimer>

#include <corvan/platform/bus.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>

#include "app/bus_link.h"
#include "app/main_window.h"
#include "core/commands.h"

namespace corvan::browser {

int runCabinet(int argc, char** argv) {
  platform::catchCloseSignals();
  QApplication app(argc, argv);
  const std::string commandLine = platform::joinArguments(argc, argv);

  // One browser per station: a second start brings the first one forward.
  if (const auto running = platform::findWindow(kBrowserClass)) {
    platform::BusMessage m;
    m.msg = kShowRunningBrowser;
    platform::sendMessage(*running, m, 2000);
    return 0;
  }

  MainWindow window(platform::corvanIni(), MainWindow::Options{});
  const bool named = window.start(commandLine);
  window.showAsPlaced();
  // Without a satellite named, the operator chooses one once the window is up.
  if (!named) QTimer::singleShot(0, &window, [&window] { window.runCommand(cmd::kSatellite); });

  platform::closeOnSignals(&window, [&window] { window.close(); });
  return app.exec();
}

}  // namespace corvan::browser
