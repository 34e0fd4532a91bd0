// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the window and the engine, recording what the browser's
// logic does to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/browser.h"

namespace corvan::browser::testing {

// These doubles take the place of the engine and the window, so a test can read back what the
// browser logic sent, and in which order. The fake engine logs each message with the satellite it
// was meant for, and the fake host turns most calls into lines of text in one list.
struct Sent {
  std::string satellite;
  std::uint32_t msg;
  bool operator==(const Sent&) const = default;
};

class FakeEngine : public EnginePeer {
 public:
  std::string runningFor;  // satellite name of the running engine, "" for none
  std::vector<Sent> sent;
  std::function<std::int32_t(std::uint32_t msg)> answer = [](std::uint32_t) { return 0; };

  bool exists(const std::string& name) override { return !runningFor.empty() && name == runningFor; }
  std::int32_t send(const std::string& name, std::uint32_t msg, std::uint32_t, std::int32_t) override {
    // Logged before the check, so messages to an engine that isn't running can be seen too. Such a
    // message gets 0, as from an engine with no table to offer.
    sent.push_back({name, msg});
    return exists(name) ? answer(msg) : 0;
  }
};

class FakeHost : public BrowserHost {
 public:
  std::vector<std::string> events;  // in order
  std::string title;
  bool viewSelectorEnabled = false;
  void setTitle(const std::string& t) override {
    title = t;
    events.push_back("title " + t);
  }
  void showWarning(const std::string& text, const std::string& caption) override {
    events.push_back("warning " + caption + ": " + text);
  }
  // Leaves no event, so busy changes don't have to appear in the expected lists.
  void setBusy(bool) override {}
  void enableViewSelector(bool on) override {
    viewSelectorEnabled = on;
    events.push_back(on ? "views on" : "views off");
  }
  void enableStatusButtons() override { events.push_back("status buttons"); }
  void chooseView(const std::string& name) override { events.push_back("view " + name); }
  void directoryCleared() override { events.push_back("cleared"); }
  void entryChanged(std::uint32_t n) override { events.push_back("changed " + std::to_string(n)); }
  void entryAdded(std::uint32_t n) override { events.push_back("added " + std::to_string(n)); }
};

}  // namespace corvan::browser::testing
