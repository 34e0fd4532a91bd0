// A host with no window and no desktop: menus, boxes, sounds and window
// calls do nothing. What it answers to a clock setting and to a program
// start is the caller's choice (by default both fail).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/engine.h"

namespace corvan::engine::doubles {

class NullHost final : public EngineHost {
 public:
  bool clockSettable = false;
  int startResult = 2;  // WinExec's "file not found"; >= 32 is a start

  void setTitle(std::string_view) override {}
  void enableSessionMenus(bool) override {}
  void checkMenuItem(int, bool) override {}
  void postClose() override {}
  void destroyWindow() override {}
  void messageBox(std::string_view, std::string_view) override {}
  bool askOkCancel(std::string_view, std::string_view) override { return false; }
  bool setSystemClock(std::uint32_t) override { return clockSettable; }
  void broadcastTimeChange() override {}
  void beep(bool) override {}
  void playWave(std::string_view) override {}
  int startProgram(std::string_view, StartShow) override { return startResult; }
  bool windowExists(std::string_view, std::string_view) override { return false; }
  void closeWindow(std::string_view, std::string_view) override {}
};

}  // namespace corvan::engine::doubles
