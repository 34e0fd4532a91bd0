// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/platform_bus.h"

#include <corvan/platform/bus.h>

namespace corvan::engine {

// Implements the program bus on the platform's window lookup and messages. Each call finds its
// window afresh by class and optional title, so no handle is kept that could go stale when a
// program restarts.
bool PlatformProgramBus::exists(std::string_view windowClass, std::optional<std::string_view> title) {
  return platform::findWindow(windowClass, title).has_value();
}

std::int32_t PlatformProgramBus::send(std::string_view windowClass, std::optional<std::string_view> title,
                                      std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam) {
  const auto to = platform::findWindow(windowClass, title);
  // A missing window looks the same as a handler that answered 0.
  if (!to) return 0;
  platform::BusMessage m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return platform::sendMessage(*to, m, m_timeoutMs);
}

bool PlatformProgramBus::post(std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t msg,
                              std::uint32_t wParam, std::int32_t lParam, std::span<const std::uint8_t> block) {
  const auto to = platform::findWindow(windowClass, title);
  if (!to) return false;
  platform::BusMessage m;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  // The bytes are copied into the message, so the caller's block need only last for this call.
  m.payload.assign(block.begin(), block.end());
  return platform::postMessage(*to, m);
}

}  // namespace corvan::engine
