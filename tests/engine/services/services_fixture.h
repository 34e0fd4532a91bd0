// SPDX-License-Identifier: GPL-3.0-or-later
// An engine in memory with the real service hooks: the engine test fixture's
// fake port, sink and scratch folder, a host that answers questions as the
// test says and runs a posted close the way the program's loop does, and a
// program bus that records what was posted to other programs.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <corvan/shared/crc16.h>

#include "broadcast/program_bus.h"
#include "config/services.h"
#include "core/events.h"
#include "core/timer_ids.h"
#include "engine_fixture.h"

namespace corvan::engine::test {

class AnsweringHost final : public EngineHost {
 public:
  RecordingHost rec;
  bool answer = false;  // what the operator clicks: OK (true) or Cancel
  std::vector<std::pair<std::string, std::string>> questions;
  bool closePosted = false;

  void setTitle(std::string_view t) override { rec.setTitle(t); }
  void enableSessionMenus(bool e) override { rec.enableSessionMenus(e); }
  void checkMenuItem(int id, bool c) override { rec.checkMenuItem(id, c); }
  void postClose() override {
    rec.postClose();
    closePosted = true;
  }
  void destroyWindow() override { rec.destroyWindow(); }
  void messageBox(std::string_view c, std::string_view t) override { rec.messageBox(c, t); }
  bool askOkCancel(std::string_view c, std::string_view t) override {
    questions.emplace_back(c, t);
    return answer;
  }
  bool setSystemClock(std::uint32_t t) override { return rec.setSystemClock(t); }
  void broadcastTimeChange() override { rec.broadcastTimeChange(); }
  void beep(bool e) override { rec.beep(e); }
  void playWave(std::string_view p) override { rec.playWave(p); }
  int startProgram(std::string_view cmd, StartShow s) override { return rec.startProgram(cmd, s); }
  bool windowExists(std::string_view c, std::string_view t) override { return rec.windowExists(c, t); }
  void closeWindow(std::string_view c, std::string_view t) override { rec.closeWindow(c, t); }
};

class RecordingBus final : public ProgramBus {
 public:
  struct Post {
    std::string windowClass;
    std::uint32_t msg, wParam;
  };
  std::vector<Post> posts;
  bool helmsmanRuns = true;
  bool exists(std::string_view c, std::optional<std::string_view>) override {
    return c == "Helmsman" && helmsmanRuns;
  }
  std::int32_t send(std::string_view, std::optional<std::string_view>, std::uint32_t, std::uint32_t,
                    std::int32_t) override {
    return 0;
  }
  bool post(std::string_view c, std::optional<std::string_view> t, std::uint32_t msg, std::uint32_t w, std::int32_t,
            std::span<const std::uint8_t>) override {
    if (!exists(c, t)) return false;
    posts.push_back({std::string(c), msg, w});
    return true;
  }
};

// A satellite's broadcast data with its CRC behind (high byte first).
inline Bytes withCrc(Bytes data) {
  const std::uint16_t crc = shared::crc16Xmodem(data);
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return data;
}

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    // The pass record's times are local: pin the zone.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  void makeEngine(const std::string& ini) {
    ScratchDir::write(dir.ini(), ini);
    engine.reset();
    for (int id = 101; id <= 113; ++id) timers.kill(id);
    port = std::make_shared<PortRecord>();
    EngineWiring w{sink, host, timers, timers, platform::Profile(dir.ini()), {}, &hooks, &hooks, serviceHooks};
    w.openPort = [this](std::string_view, std::size_t, std::size_t) {
      platform::CommOpenResult r;
      port = std::make_shared<PortRecord>();
      ++portsOpened;
      r.port = std::make_unique<FakePort>(port, timers);
      return r;
    };
    engine = std::make_unique<Engine>(std::move(w));
    engine->broadcast.bus = &bus;
    timers.setCallback([this](int id) { onTimer(*engine, id); });
  }
  void startWith(const std::string& ini, std::string_view satellite = "sat") {
    makeEngine(ini);
    startEngine(*engine, satellite);
  }
  void receive(const Bytes& frame) {
    const Bytes k = kissFrame(frame);
    port->input.insert(port->input.end(), k.begin(), k.end());
    onReceiveNotice(*engine);
  }
  // Moves virtual time on in small steps; a posted close runs on the next
  // step, as the program's loop runs it.
  void run(std::uint64_t ms) {
    const std::uint64_t end = timers.nowMs() + ms;
    while (timers.nowMs() < end) {
      timers.advance(std::min<std::uint64_t>(25, end - timers.nowMs()));
      if (host.closePosted) {
        host.closePosted = false;
        onClose(*engine);
      }
    }
  }
  bool logged(std::string_view text, std::optional<Colour> colour = std::nullopt) const {
    return sink.logged(text, colour);
  }

  ScratchDir dir;
  RecordingSink sink;
  AnsweringHost host;
  platform::VirtualTimers timers{1'000'000'000u};  // 2001-09-09 01:46:40 UTC
  RecordingHooks hooks;                            // reception and requests
  EngineServices services;                         // no data-exchange server
  ServiceHooks* serviceHooks = &services;          // what the engine is given
  RecordingBus bus;
  std::shared_ptr<PortRecord> port;
  std::unique_ptr<Engine> engine;
  int portsOpened = 0;
};

}  // namespace corvan::engine::test
