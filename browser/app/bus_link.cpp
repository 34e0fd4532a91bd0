// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bus_link.h"

#include <corvan/platform/bus.h>

namespace corvan::browser {

// Reaches the engine's window on the program bus. Each call looks the window up anew by class and
// by the title made from the satellite name, so no handle is kept and an engine started or ended
// between calls is noticed at the next one.
bool BusEnginePeer::exists(const std::string& name) {
  return platform::findWindow(kEngineClass, engineTitle(name)).has_value();
}

std::int32_t BusEnginePeer::send(const std::string& name, std::uint32_t msg, std::uint32_t wParam,
                                 std::int32_t lParam) {
  const auto engine = platform::findWindow(kEngineClass, engineTitle(name));
  // Without an engine the answer is 0, which a caller cannot tell from an engine that answered 0.
  if (!engine) return 0;
  platform::BusMessage m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return platform::sendMessage(*engine, m);
}

bool BusEnginePeer::post(const std::string& name, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam,
                         std::vector<std::uint8_t> payload) {
  const auto engine = platform::findWindow(kEngineClass, engineTitle(name));
  if (!engine) return false;
  platform::BusMessage m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.payload = std::move(payload);
  return platform::postMessage(*engine, m);
}

}  // namespace corvan::browser
