// SPDX-License-Identifier: GPL-3.0-or-later
// ProgramBus over the platform's program bus (Qt event loop), for the tavo
// program; the protocol library itself stays free of Qt.
#pragma once

#include "broadcast/program_bus.h"

namespace corvan::engine {

class PlatformProgramBus final : public ProgramBus {
 public:
  explicit PlatformProgramBus(int sendTimeoutMs = 5000) : m_timeoutMs(sendTimeoutMs) {}
  bool exists(std::string_view windowClass, std::optional<std::string_view> title) override;
  std::int32_t send(std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t msg,
                    std::uint32_t wParam, std::int32_t lParam) override;
  bool post(std::string_view windowClass, std::optional<std::string_view> title, std::uint32_t msg,
            std::uint32_t wParam, std::int32_t lParam, std::span<const std::uint8_t> block) override;

 private:
  int m_timeoutMs;
};

}  // namespace corvan::engine
