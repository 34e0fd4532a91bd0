// SPDX-License-Identifier: GPL-3.0-or-later
// The other programs' windows as the engine's protocol code reaches them:
// FindWindow, SendMessage and PostMessage by window class and title. The
// program wires in the platform bus (platform_bus.h); tests use a fake.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace corvan::engine {

class ProgramBus {
 public:
  virtual ~ProgramBus() = default;
  // A window of that class (and title, when given) exists.
  virtual bool exists(std::string_view windowClass, std::optional<std::string_view> title) = 0;
  // SendMessage: the handler's result, 0 when the window is not there or does not answer.
  virtual std::int32_t send(std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t msg,
                            std::uint32_t wParam, std::int32_t lParam) = 0;
  // PostMessage; `block` travels with the message (a posted memory block's
  // bytes). False when it could not be delivered.
  virtual bool post(std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t msg,
                    std::uint32_t wParam, std::int32_t lParam, std::span<const std::uint8_t> block) = 0;
};

}  // namespace corvan::engine
