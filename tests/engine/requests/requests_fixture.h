// SPDX-License-Identifier: GPL-3.0-or-later
// An engine in memory with the real requests module and the real reception
// (request table, slots, directory hole list): frames are handed to the
// dispatch as bytes, the frames the engine sent are read back from the fake
// port's KISS output, timers run in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "broadcast/program_bus.h"
#include "broadcast/reception.h"
#include "engine_fixture.h"
#include "link/ax25_dispatch.h"
#include "link/connected_link.h"
#include "requests/request_module.h"

namespace corvan::engine::test {

// One frame the engine sent, split up.
struct Sent {
  Bytes bytes;  // address field onwards
  shared::Ax25Address destination, source;
  std::uint8_t control = 0;
  shared::CommandResponse marking = shared::CommandResponse::Neither;
  Bytes rest;  // behind the control byte (PID first where there is one)

  bool isI() const { return (control & 1) == 0; }
  int ns() const { return (control >> 1) & 7; }
  int nr() const { return (control >> 5) & 7; }
  std::uint8_t pid() const { return rest.empty() ? 0 : rest[0]; }
  // For I frames with PID 0xF0: the FTL0 packet.
  Bytes info() const { return rest.size() > 1 ? Bytes(rest.begin() + 1, rest.end()) : Bytes{}; }
};

// KISS bytes written to the port back into AX.25 frames (plain KISS only).
inline std::vector<Sent> decodeKiss(const Bytes& kiss) {
  std::vector<Sent> out;
  Bytes cur;
  bool inFrame = false, esc = false;
  for (std::uint8_t b : kiss) {
    if (b == 0xC0) {
      if (inFrame && cur.size() > 1 && cur[0] == 0x00 && cur.size() >= 16) {
        Sent s;
        s.bytes.assign(cur.begin() + 1, cur.end());
        std::copy_n(s.bytes.begin(), 7, s.destination.bytes.begin());
        std::copy_n(s.bytes.begin() + 7, 7, s.source.bytes.begin());
        s.control = s.bytes[14];
        s.marking = shared::classifyAddressField(s.destination, s.source);
        s.rest.assign(s.bytes.begin() + 15, s.bytes.end());
        out.push_back(std::move(s));
      }
      cur.clear();
      inFrame = true;
      esc = false;
      continue;
    }
    if (!inFrame) continue;
    if (esc) {
      cur.push_back(b == 0xDC ? 0xC0 : b == 0xDD ? 0xDB : b);
      esc = false;
    } else if (b == 0xDB) {
      esc = true;
    } else {
      cur.push_back(b);
    }
  }
  return out;
}

// Windows that exist, and every message sent to them.
class FakeBus final : public ProgramBus {
 public:
  std::vector<std::string> windows;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;  // msg, wParam
  bool exists(std::string_view c, std::optional<std::string_view>) override {
    for (const auto& w : windows)
      if (w == c) return true;
    return false;
  }
  std::int32_t send(std::string_view c, std::optional<std::string_view> t, std::uint32_t m, std::uint32_t w,
                    std::int32_t) override {
    if (!exists(c, t)) return 0;
    sent.emplace_back(m, w);
    return 0;
  }
  bool post(std::string_view c, std::optional<std::string_view> t, std::uint32_t m, std::uint32_t w, std::int32_t,
            std::span<const std::uint8_t>) override {
    if (!exists(c, t)) return false;
    sent.emplace_back(m, w);
    return true;
  }
};

inline constexpr std::string_view kStation = "G0ABC";
inline constexpr std::string_view kBbs = "SAT1-12";
inline constexpr std::string_view kBroadcast = "SAT1-11";

class RequestsTest : public ::testing::Test {
 protected:
  // CORVAN.INI with the test's keys, then a start with satellite "SAT".
  void start(std::string_view satelliteKeys = "", std::string_view commsKeys = "") {
    ScratchDir::write(dir.ini(), baseIni(std::string("Test SMACK=0\n") + std::string(commsKeys),
                                         satelliteKeys));
    for (int id = 101; id <= 113; ++id) timers.kill(id);
    port = std::make_shared<PortRecord>();
    EngineWiring w{sink, host, timers, timers, platform::Profile(dir.ini()), {}, &reception, &module, nullptr};
    w.openPort = [this](std::string_view, std::size_t, std::size_t) {
      platform::CommOpenResult r;
      port = std::make_shared<PortRecord>();
      r.port = std::make_unique<FakePort>(port, timers);
      return r;
    };
    engine = std::make_unique<Engine>(std::move(w));
    wireReception(*engine, &bus, &module);
    timers.setCallback([this](int id) { onTimer(*engine, id); });
    startEngine(*engine, "sat");
    port->writes.clear();
    sink.clear();
  }

  // A frame from `from` to `to` as the satellite would send it.
  void hear(std::string_view to, std::string_view from, std::uint8_t control, const Bytes& rest,
            shared::CommandResponse marking = shared::CommandResponse::Command) {
    auto field = shared::buildAddressField(*shared::encodeAddress(to), *shared::encodeAddress(from), marking);
    Bytes f(field.begin(), field.end());
    f.push_back(control);
    f.insert(f.end(), rest.begin(), rest.end());
    dispatchFrame(*engine, f);
  }
  // A link frame from the BBS to the station.
  void fromBbs(std::uint8_t control, const Bytes& rest = {},
               shared::CommandResponse marking = shared::CommandResponse::Response) {
    hear(kStation, kBbs, control, rest, marking);
  }
  void ui(std::string_view to, std::string_view from, std::string_view text) {
    Bytes rest{0xF0};
    rest.insert(rest.end(), text.begin(), text.end());
    hear(to, from, 0x03, rest);
  }
  // An I frame from the BBS carrying an FTL0 packet.
  void bbsI(int ns, int nr, const Bytes& packet, bool poll = false, std::uint8_t pid = 0xF0) {
    Bytes rest{pid};
    rest.insert(rest.end(), packet.begin(), packet.end());
    fromBbs(static_cast<std::uint8_t>((nr << 5) | (ns << 1) | (poll ? 0x10 : 0)), rest,
            shared::CommandResponse::Command);
  }

  // Frames written since the last call.
  std::vector<Sent> sent() {
    auto frames = decodeKiss(port->take());
    return frames;
  }
  // Connects the link: SABM out, UA in.
  void connect() {
    Connect(*engine);
    fromBbs(0x73);  // UA with F
    ASSERT_EQ(link().state, link_state::kConnected);
    sent();
  }

  LinkState& link() { return engine->requestState.link; }
  FillState& fill() { return engine->requestState.fill; }
  UploadState& upload() { return engine->requestState.upload; }

  ScratchDir dir;
  RecordingSink sink;
  RecordingHost host;
  platform::VirtualTimers timers{1'000'000'000u};
  BroadcastReception reception;
  RequestModule module{12345u};
  FakeBus bus;
  std::shared_ptr<PortRecord> port;
  std::unique_ptr<Engine> engine;
};

inline Bytes ftl0(std::uint8_t type, const Bytes& data = {}) {
  Bytes p{static_cast<std::uint8_t>(data.size() & 0xFF),
          static_cast<std::uint8_t>(type | ((data.size() >> 8) << 5))};
  p.insert(p.end(), data.begin(), data.end());
  return p;
}
inline Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace corvan::engine::test
