// SPDX-License-Identifier: GPL-3.0-or-later
#include "orrery_app.h"

#include "headless_host.h"
#include "notice_box.h"
#include "orrery_window.h"

#include <corvan/platform/bus.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>
#include <corvan/updater/command_line.h>
#include <corvan/updater/settings.h>

#include <QApplication>
#include <QCoreApplication>

#include <corvan/platform/paths.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvan::updater {

namespace {

// A window system to show the window and the notices on: a Qt platform named
// outright (offscreen in tests), or an X or Wayland display.
bool haveDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

// Another updater runs when its window is on the bus. Two started at the same
// moment would both miss the other's window and then merge into the same
// store, one losing the other's update; a lock held for the life of the
// process lets only one through. The kernel drops it when the process ends,
// however it ends.
bool anotherInstanceRuns() {
  if (platform::findWindow(kOrreryClass)) return true;
  const auto dir = platform::runtimeDir();
  if (dir.empty()) return false;
  static int lockFd = -1;
  if (lockFd < 0) lockFd = ::open((dir / "orrery.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  return ::flock(lockFd, LOCK_EX | LOCK_NB) != 0;
}

}  // namespace

int orreryMain(int argc, char** argv) {
  const auto command = parseOrreryCommandLine(platform::joinArguments(argc, argv));
  if (!command) return 0;

  if (!haveDisplay()) {
    QCoreApplication app(argc, argv);
    if (anotherInstanceRuns()) return -1;
    HeadlessHost host;
    runOrrery(*command, loadOrrerySettings(platform::corvanIni()), host);
    return 0;
  }

  platform::catchCloseSignals();

  QApplication app(argc, argv);
  if (anotherInstanceRuns()) return -1;
  OrreryWindow window(*command, loadOrrerySettings(platform::corvanIni()), showNoticeBox);
  platform::closeOnSignals(&window, [&window] { window.close(); });
  window.showMinimized();
  return app.exec();
}

}  // namespace corvan::updater
