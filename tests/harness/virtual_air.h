// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual air: one engine and one simulated satellite in the same
// process, the engine's comm port joined to the simulator's KISS side in
// memory, and one virtual clock for both. A pass of many simulated minutes
// runs in a fraction of a second. Frame loss is the simulator's, both ways.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <corvan/platform/comm.h>
#include <corvan/platform/timers.h>
#include <corvan/satsim/simulator.h>

#include "core/engine.h"
#include "core/hooks.h"
#include "core/sink.h"
#include "testing/null_host.h"

namespace corvan::harness {

inline constexpr std::uint32_t kAirStart = 1750000000;  // both clocks at time 0

// The engine's end of an in-memory KISS line. What the engine writes goes to
// onWrite at once; what the other end sends waits in toEngine until the
// receive loop reads it. `open` holds while the engine has the port (bytes
// sent while it is closed have nobody to hear them); closing drops what waits.
class AirLinePort final : public platform::CommPort {
 public:
  AirLinePort(std::deque<std::uint8_t>& toEngine, bool& open,
              std::function<void(std::span<const std::uint8_t>)> onWrite, std::string name);
  ~AirLinePort() override;
  bool configure(const platform::CommSettings&) override { return true; }
  int write(const std::uint8_t* data, std::size_t size) override;
  int read(std::uint8_t* out, std::size_t max) override;
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return m_toEngine.size(); }
  void flush(bool input) override;
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return m_name; }

 private:
  std::deque<std::uint8_t>& m_toEngine;
  bool& m_open;
  std::function<void(std::span<const std::uint8_t>)> m_onWrite;
  std::string m_name;
};

// What the engine reported.
class RecordingSink final : public engine::EngineSink {
 public:
  struct Line {
    engine::Colour colour;
    std::string text;
  };
  std::vector<Line> lines;
  std::vector<std::string> monitorText;
  std::string panes[engine::kStatusPaneCount];
  std::string slots[engine::kSlotPaneCount];

  void log(engine::Colour c, std::string_view t) override { lines.push_back({c, std::string(t)}); }
  void monitor(std::string_view t) override { monitorText.emplace_back(t); }
  void status(engine::StatusPane p, std::string_view t) override { panes[static_cast<int>(p)] = t; }
  void slotPane(int i, std::string_view t) override {
    if (i >= 0 && i < engine::kSlotPaneCount) slots[i] = t;
  }
  bool logged(std::string_view text) const;
  bool loggedStarting(std::string_view prefix) const;
  std::string pane(engine::StatusPane p) const { return panes[static_cast<int>(p)]; }
};

struct AirConfig {
  satsim::SimConfig sim;
  std::string station = "N0CALL";
  // Lines added to the satellite's section and to [Comms 1] of CORVAN.INI.
  std::string satelliteKeys;
  std::string commsKeys;
  engine::ReceptionHooks* reception = nullptr;
  engine::RequestHooks* requests = nullptr;
  engine::ServiceHooks* services = nullptr;
};

class VirtualAir {
 public:
  // Makes a scratch config home and satellite folder, CORVAN.INI for one
  // satellite "PACSIM", the simulator with `store`, and the engine.
  VirtualAir(AirConfig config, satsim::FileStore store);
  ~VirtualAir();

  // Starts the engine with the satellite's name, as `tavo PACSIM` would.
  void start();
  // Moves virtual time on by ms, carrying bytes both ways as they come.
  void run(std::uint64_t ms);

  const std::filesystem::path& satelliteDir() const { return m_sat; }
  std::uint64_t bytesToEngine() const { return m_toEngine; }
  std::uint64_t bytesToSatellite() const { return m_toSatellite; }

  platform::VirtualTimers timers{kAirStart};
  RecordingSink sink;
  engine::doubles::NullHost host{true, 33};  // takes the clock setting, starts programs
  std::unique_ptr<satsim::Simulator> sim;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> simLog;
  std::vector<std::uint64_t> simLogMs;  // when each line of simLog was written
  // Looks at every write of the engine before the satellite hears it; true
  // drops it on the way (a frame lost on purpose).
  std::function<bool(std::span<const std::uint8_t> kiss)> beforeSatellite;
  // Sees every byte the engine sends, before the satellite does.
  std::function<void(std::span<const std::uint8_t>)> onUplink;

 private:
  void deliver();

  std::filesystem::path m_root, m_sat, m_oldCwd;
  std::deque<std::uint8_t> m_toEngineQueue;
  bool m_portOpen = false;
  std::uint64_t m_toEngine = 0, m_toSatellite = 0;
};

}  // namespace corvan::harness
