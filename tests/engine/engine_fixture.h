// SPDX-License-Identifier: GPL-3.0-or-later
// An engine in memory: a fake comm port that records every write with its
// virtual time, virtual timers and clock, a sink and a host that record what
// the engine reports, and a scratch CORVAN.INI and satellite folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include <corvan/platform/comm.h>
#include <corvan/platform/timers.h>
#include <corvan/shared/ax25_address.h>

#include "core/engine.h"
#include "core/events.h"
#include "config/session.h"
#include "scratch_dir.h"
#include "testing/frames.h"

namespace corvan::engine::test {

using Bytes = std::vector<std::uint8_t>;

// Runs a whole engine in memory, driven by virtual time and injected bytes. makeEngine writes the
// ini, builds the engine on recording doubles and routes timer expiries to onTimer; startWith then
// enters satellite 1. Opening the port gives the engine a FakePort that shares a PortRecord with
// the test, so what the engine writes can be read there with its virtual time, and bytes passed to
// receive() reach the engine through onReceiveNotice. A port has to be open before receive() has a
// reader for its bytes.
inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An AX.25 UI frame and its KISS framing, as the benches and fuzzers build them.
using doubles::ax25Frame;
using doubles::kissFrame;

// What a fake port saw; outlives the port (the engine closes and frees it).
struct PortRecord {
  struct Write {
    std::uint64_t atMs;
    Bytes bytes;
  };
  std::vector<Write> writes;
  std::deque<std::uint8_t> input;
  // write() leaves this alone, so a backlog of unsent output exists only when a test sets one
  // here.
  std::size_t outputQueued = 0;
  bool configureOk = true;
  std::optional<platform::CommSettings> settings;
  bool closed = false;
  bool lost = false;  // the device has gone away: reads and writes fail
  int flushes = 0;
  int reads = 0;

  // Joins the writes in order and drops their times and boundaries: writes of C0 05 and 01 C0 come
  // back as C0 05 01 C0.
  Bytes all() const {
    Bytes out;
    for (const auto& w : writes) out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
  }
  // Empties the record as well, so the next call returns only what was written in between.
  Bytes take() {
    Bytes out = all();
    writes.clear();
    return out;
  }
};

// Keeps its state in the shared record, because the port itself is gone once the engine closes it;
// the destructor's closed flag could not be seen otherwise.
class FakePort final : public platform::CommPort {
 public:
  FakePort(std::shared_ptr<PortRecord> rec, const platform::Clock& clock) : m_rec(std::move(rec)), m_clock(clock) {}
  ~FakePort() override { m_rec->closed = true; }
  bool configure(const platform::CommSettings& s) override {
    m_rec->settings = s;
    return m_rec->configureOk;
  }
  // A lost port fails before anything is recorded. Otherwise the data is taken whole, so there are
  // no partial writes to handle.
  int write(const std::uint8_t* data, std::size_t size) override {
    if (m_rec->lost) return -1;
    m_rec->writes.push_back({m_clock.nowMs(), Bytes(data, data + size)});
    return static_cast<int>(size);
  }
  // Returns 0 for an empty queue and -1 only for a lost port. With five bytes queued and max 3,
  // successive calls return 3, 2 and 0. Failed calls count in reads too.
  int read(std::uint8_t* out, std::size_t max) override {
    ++m_rec->reads;
    if (m_rec->lost) return -1;
    std::size_t n = 0;
    while (n < max && !m_rec->input.empty()) {
      out[n++] = m_rec->input.front();
      m_rec->input.pop_front();
    }
    return static_cast<int>(n);
  }
  std::size_t outputQueued() override { return m_rec->outputQueued; }
  std::size_t inputQueued() override { return m_rec->input.size(); }
  void flush(bool) override { ++m_rec->flushes; }
  int readableFd() const override { return -1; }
  bool pump() override { return !m_rec->lost; }
  std::string deviceName() const override { return "fake"; }

 private:
  std::shared_ptr<PortRecord> m_rec;
  const platform::Clock& m_clock;
};

// Which fields mean something depends on kind: colour is filled for Log, index for Status and
// Slot, and both are 0 elsewhere.
struct SinkEntry {
  enum Kind { Log, Monitor, Status, Slot } kind;
  Colour colour = 0;
  int index = 0;
  std::string text;
};

// One list holds all four kinds, so a test can check the order of a log line against a status
// change.
class RecordingSink final : public EngineSink {
 public:
  std::vector<SinkEntry> entries;
  void log(Colour c, std::string_view t) override { entries.push_back({SinkEntry::Log, c, 0, std::string(t)}); }
  void monitor(std::string_view t) override { entries.push_back({SinkEntry::Monitor, 0, 0, std::string(t)}); }
  void status(StatusPane p, std::string_view t) override {
    entries.push_back({SinkEntry::Status, 0, static_cast<int>(p), std::string(t)});
  }
  void slotPane(int i, std::string_view t) override { entries.push_back({SinkEntry::Slot, 0, i, std::string(t)}); }

  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      if (e.kind == SinkEntry::Log) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> monitors() const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      if (e.kind == SinkEntry::Monitor) out.push_back(e.text);
    return out;
  }
  // Compares the whole text, not a part of it. Without a colour, a line of any colour matches.
  bool logged(std::string_view text, std::optional<Colour> colour = std::nullopt) const {
    for (const auto& e : entries)
      if (e.kind == SinkEntry::Log && e.text == text && (!colour || *colour == e.colour)) return true;
    return false;
  }
  // Searches backwards for the newest text of that pane. An empty result means either no status
  // yet or a pane set to empty text.
  std::string lastStatus(StatusPane p) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->kind == SinkEntry::Status && it->index == static_cast<int>(p)) return it->text;
    return {};
  }
  void clear() { entries.clear(); }
};

class RecordingHost final : public EngineHost {
 public:
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::string> started;
  std::vector<std::uint32_t> clockSets;
  std::vector<std::pair<int, bool>> checks;
  // What setSystemClock answers. The attempt is recorded in clockSets either way.
  bool clockSettable = true;
  int closesPosted = 0;
  int destroyed = 0;
  int timeChanges = 0;
  int beeps = 0;
  std::vector<std::string> waves;
  bool menusEnabled = false;

  void setTitle(std::string_view t) override { titles.emplace_back(t); }
  void enableSessionMenus(bool e) override { menusEnabled = e; }
  void checkMenuItem(int id, bool c) override { checks.emplace_back(id, c); }
  void postClose() override { ++closesPosted; }
  void destroyWindow() override { ++destroyed; }
  void messageBox(std::string_view c, std::string_view t) override { boxes.emplace_back(c, t); }
  bool askOkCancel(std::string_view, std::string_view) override { return false; }
  bool setSystemClock(std::uint32_t t) override {
    clockSets.push_back(t);
    return clockSettable;
  }
  void broadcastTimeChange() override { ++timeChanges; }
  void beep(bool) override { ++beeps; }
  void playWave(std::string_view p) override { waves.emplace_back(p); }
  int startProgram(std::string_view cmd, StartShow) override {
    started.emplace_back(cmd);
    return 33;
  }
  bool windowExists(std::string_view, std::string_view) override { return false; }
  void closeWindow(std::string_view, std::string_view) override {}
};

// Virtual timers that refuse to start the ids a test names (SetTimer failing).
class RefusingTimers final : public platform::Timers {
 public:
  explicit RefusingTimers(platform::VirtualTimers& inner) : m_inner(inner) {}
  std::set<int> refused;
  // A refused id returns before the inner timers are touched, so a timer already running under
  // that id keeps running.
  bool start(int id, std::uint32_t ms) override { return refused.count(id) ? false : m_inner.start(id, ms); }
  void kill(int id) override { m_inner.kill(id); }
  bool isRunning(int id) const override { return m_inner.isRunning(id); }

 private:
  platform::VirtualTimers& m_inner;
};

// Hooks that record which handler got which frame.
struct HookCall {
  std::string handler;
  Bytes frame;   // the whole frame
  Bytes data;    // broadcast data, keps text
  int length = 0;
};

// One object serves all three hook interfaces, so calls holds their calls in one common order. The
// plain fields are the answers given to the engine, and a test sets them before the step that
// asks.
class RecordingHooks final : public ReceptionHooks, public RequestHooks, public ServiceHooks {
 public:
  std::vector<HookCall> calls;
  bool upToDate = false;
  std::uint32_t fillTarget = 0;
  bool ownCallsignOk = true;

  // Copies the bytes out of the spans, so that calls can be examined after the frame's own storage
  // has gone.
  void record(std::string h, const ReceivedFrame& f, std::span<const std::uint8_t> d = {}, int len = 0) {
    calls.push_back({std::move(h), Bytes(f.bytes.begin(), f.bytes.end()), Bytes(d.begin(), d.end()), len});
  }
  void onFileBroadcast(Engine&, const ReceivedFrame& f, std::span<const std::uint8_t> d, std::uint16_t n) override {
    record("file", f, d, n);
  }
  void onDirectoryBroadcast(Engine&, const ReceivedFrame& f, std::span<const std::uint8_t> d,
                            std::uint16_t n) override {
    record("directory", f, d, n);
  }
  bool directoryUpToDate(Engine&) override { return upToDate; }
  void onQueueAnnouncement(Engine&, const ReceivedFrame& f) override { record("queue", f); }
  void onQueueState(Engine&, const ReceivedFrame& f) override { record("queueState", f); }
  void onBbsStatus(Engine&, const ReceivedFrame& f) override { record("bbsStatus", f); }
  void onLinkFrame(Engine&, const ReceivedFrame& f) override { record("link", f); }
  bool setOwnCallsign(Engine&, std::string_view) override { return ownCallsignOk; }
  std::uint32_t pickFillTarget(Engine&) override { return fillTarget; }
  void publishTelemetry(Engine&, const ReceivedFrame& f) override { record("telemetry", f); }
  void onKepsText(Engine&, std::string_view t) override {
    calls.push_back({"keps", {}, Bytes(t.begin(), t.end()), 0});
  }
  // There is no frame here, so the callsign goes into data, as the text does for "keps".
  void SwitchToHeardSatellite(Engine&, std::string_view call) override {
    calls.push_back({"switch", {}, Bytes(call.begin(), call.end()), 0});
  }
  std::vector<std::string> handlers() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.handler);
    return out;
  }
};

// One configured satellite "SAT" on [Comms 1]; tests add keys through extra.
inline std::string baseIni(std::string_view comms = "", std::string_view satellite = "",
                           std::string_view extra = "", std::string_view general = "") {
  std::string s = "[General]\n" + std::string(general) +
      "Satellites=1\nComms Settings=1\n"
      "[Station]\nCallsign=G0ABC\n"
      "[Satellite 1]\n";
  // The test's keys first: the first match wins.
  s += satellite;
  // A test's "Run Postie=1" stands above this "Run Postie=0" and is the one read.
  s += "Name=SAT\nSatellite Directory=.\nComms Setting=Radio\n"
       "BBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nRun Postie=0\n";
  s += "[Comms 1]\nName=Radio\n";
  s += comms;
  // Lands inside [Comms 1], so keys for another section must bring their own header, such as
  // "[Drives]\n".
  s += extra;
  return s;
}

class EngineTest : public ::testing::Test {
 protected:
  // Writes CORVAN.INI and builds the engine (timers wired to onTimer).
  void makeEngine(const std::string& ini) {
    ScratchDir::write(dir.ini(), ini);
    // From here until the new engine is stored the pointer is null, while the callback of an
    // earlier makeEngine still dereferences it. Virtual time must not advance in between.
    engine.reset();
    // A new program run: no timer of an earlier engine may fire into this one.
    for (int id = 101; id <= 120; ++id) timers.kill(id);
    // Gives tests a valid record even when no port is ever opened. A successful open replaces it,
    // so a copy of the pointer taken before that goes stale.
    port = std::make_shared<PortRecord>();
    // The engine starts its timers through refusing but takes the time from timers itself. The
    // empty braces are the place of openPort, filled in next.
    EngineWiring w{sink, host, refusing, timers, platform::Profile(dir.ini()), {}, &hooks, &hooks, &hooks};
    w.openPort = [this](std::string_view name, std::size_t rx, std::size_t tx) {
      openedName = std::string(name);
      ++opens;
      openedRx = rx;
      openedTx = tx;
      platform::CommOpenResult r;
      // A failed open still counts in opens and leaves port at the previous record.
      if (failOpen) {
        r.error = platform::CommError::NoDevice;
        return r;
      }
      // A new record for each open keeps the bytes of a reopened port apart from those of the one
      // before.
      port = std::make_shared<PortRecord>();
      r.port = std::make_unique<FakePort>(port, timers);
      return r;
    };
    engine = std::make_unique<Engine>(std::move(w));
    // The lambda looks up engine when a timer fires, so a test may put another Engine in its place
    // without wiring the timers again.
    timers.setCallback([this](int id) { onTimer(*engine, id); });
  }
  // Builds the engine and enters satellite 1 as a start-up with "SAT" would.
  void startWith(const std::string& ini) {
    makeEngine(ini);
    // The ini says "SAT", so a start through here also depends on the name being matched without
    // regard to case.
    startEngine(*engine, "sat");
  }
  // Feeds bytes as if the TNC had sent them and runs the receive loop.
  void receive(const Bytes& bytes) {
    port->input.insert(port->input.end(), bytes.begin(), bytes.end());
    onReceiveNotice(*engine);
  }

  ScratchDir dir;
  RecordingSink sink;
  RecordingHost host;
  platform::VirtualTimers timers{1'000'000'000u};
  RefusingTimers refusing{timers};
  RecordingHooks hooks;
  std::shared_ptr<PortRecord> port;
  // Declared after the doubles it uses, so it is destroyed before them; its port still writes to
  // the record and refers to the clock until then.
  std::unique_ptr<Engine> engine;
  bool failOpen = false;
  std::string openedName;
  int opens = 0;
  std::size_t openedRx = 0, openedTx = 0;
};

}  // namespace corvan::engine::test
