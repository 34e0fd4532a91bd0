// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/app_host.h"

#include <ctime>
#include <string>

#include <corvan/platform/bus.h>
#include <corvan/platform/launch.h>

namespace corvan::engine::app {

bool AppHost::setSystemClock(std::uint32_t unixTime) {
  // Needs CAP_SYS_TIME; without it the call fails and the engine says so.
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(unixTime);
  return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

void AppHost::broadcastTimeChange() {
  platform::BusMessage m;
  m.msg = platform::WM_TIMECHANGE;
  for (const auto& w : platform::allWindows()) platform::postMessage(w, m);
}

void AppHost::playWave(std::string_view path) {
  if (path.empty()) return;
  // The system's player, started and not waited for.
  // The argument text travels as one argument, so a path with blanks stays whole.
  platform::winExec("aplay " + std::string(path), platform::ShowState::Hidden);
}

int AppHost::startProgram(std::string_view commandLine, StartShow show) {
  platform::ShowState state = platform::ShowState::Normal;
  if (show == StartShow::Minimized) state = platform::ShowState::Minimized;
  if (show == StartShow::Show) state = platform::ShowState::Show;
  return platform::winExec(commandLine, state).code;
}

bool AppHost::windowExists(std::string_view windowClass, std::string_view title) {
  return platform::findWindow(windowClass, title).has_value();
}

void AppHost::closeWindow(std::string_view windowClass, std::string_view title) {
  if (auto w = platform::findWindow(windowClass, title)) {
    platform::BusMessage m;
    m.msg = platform::WM_CLOSE;
    platform::sendMessage(*w, m);
  }
}

}  // namespace corvan::engine::app
