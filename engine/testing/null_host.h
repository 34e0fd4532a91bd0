// SPDX-License-Identifier: GPL-3.0-or-later
// A host with no window and no desktop: menus, boxes, sounds and window
// calls do nothing. What it answers to a clock setting and to a program
// start is the caller's choice (by default both fail); it records the clock
// settings, program starts, beeps and close requests it is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"

namespace corvan::engine::doubles {

class NullHost final : public EngineHost {
 public:
  NullHost() = default;
  // A host that accepts: clockSettable true and startResult 33 make one
  // whose clock settings succeed and whose programs start.
  NullHost(bool clockSettable, int startResult) : clockSettable(clockSettable), startResult(startResult) {}

  bool clockSettable = false;
  int startResult = 2;  // WinExec's "file not found"; >= 32 is a start

  std::vector<std::uint32_t> clockSets;  // every time asked for, settable or not
  std::vector<std::string> started;      // every command line asked for
  int beeps = 0;
  int closesPosted = 0;

  void setTitle(std::string_view) override {}
  void enableSessionMenus(bool) override {}
  void checkMenuItem(int, bool) override {}
  void postClose() override { ++closesPosted; }
  void destroyWindow() override {}
  void messageBox(std::string_view, std::string_view) override {}
  bool askOkCancel(std::string_view, std::string_view) override { return false; }
  bool setSystemClock(std::uint32_t t) override {
    clockSets.push_back(t);
    return clockSettable;
  }
  void broadcastTimeChange() override {}
  void beep(bool) override { ++beeps; }
  void playWave(std::string_view) override {}
  int startProgram(std::string_view command, StartShow) override {
    started.emplace_back(command);
    return startResult;
  }
  bool windowExists(std::string_view, std::string_view) override { return false; }
  void closeWindow(std::string_view, std::string_view) override {}
};

}  // namespace corvan::engine::doubles
