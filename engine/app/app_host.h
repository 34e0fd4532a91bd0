// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the engine's host that are the same with and without a
// window: the PC clock, other programs, sounds, the bus.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include "core/host.h"

namespace corvan::engine::app {

class AppHost : public EngineHost {
 public:
  bool setSystemClock(std::uint32_t unixTime) override;
  void broadcastTimeChange() override;
  void playWave(std::string_view path) override;
  int startProgram(std::string_view commandLine, StartShow show) override;
  bool windowExists(std::string_view windowClass, std::string_view title) override;
  void closeWindow(std::string_view windowClass, std::string_view title) override;
};

}  // namespace corvan::engine::app
