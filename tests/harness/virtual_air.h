// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual air: one engine (or several stations' engines) and one
// simulated satellite in the same process, each engine's comm port joined to
// its own line of the simulator in memory, and one virtual clock for all. A
// pass of many simulated minutes runs in a fraction of a second. Frame loss
// is the simulator's, both ways, drawn for each station on its own.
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

// The hooks one station's engine is made with (nullptr: the defaults).
struct StationHooks {
  engine::ReceptionHooks* reception = nullptr;
  engine::RequestHooks* requests = nullptr;
  engine::ServiceHooks* services = nullptr;
};

struct AirConfig {
  satsim::SimConfig sim;
  std::string station = "N0CALL";
  // Stations under the footprint, each with its own folders, CORVAN.INI and
  // callsign (station 0 `station`, then STN1, STN2 ...) and its own loss
  // (stationLoss[i] when given, else sim.lossRate) from seed sim.seed + i.
  std::size_t stations = 1;
  std::vector<double> stationLoss;
  // Lines added to the satellite's section and to [Comms 1] of CORVAN.INI.
  std::string satelliteKeys;
  std::string commsKeys;
  // Whole sections added at the end of CORVAN.INI ("[Network]\nBroker=...\n").
  std::string moreSections;
  engine::ReceptionHooks* reception = nullptr;
  engine::RequestHooks* requests = nullptr;
  engine::ServiceHooks* services = nullptr;
  // Station i's hooks for i >= 1 (station 0 takes the three above); unset: defaults.
  std::function<StationHooks(std::size_t station)> hooksOf;
};

// One station of the air: its engine, its folders and its end of the line.
class AirStation {
 public:
  AirStation(std::size_t index, std::string callsign) : index(index), callsign(std::move(callsign)) {}
  AirStation(const AirStation&) = delete;
  AirStation& operator=(const AirStation&) = delete;

  const std::size_t index;  // the simulator's station number too
  const std::string callsign;
  platform::VirtualTimers timers{kAirStart};
  RecordingSink sink;
  engine::doubles::NullHost host{true, 33};  // takes the clock setting, starts programs
  std::unique_ptr<engine::Engine> engine;
  // Looks at every write of the engine before the satellite hears it; true
  // drops it on the way (a frame lost on purpose).
  std::function<bool(std::span<const std::uint8_t> kiss)> beforeSatellite;
  // Sees every byte the engine sends, before the satellite does.
  std::function<void(std::span<const std::uint8_t>)> onUplink;

  const std::filesystem::path& root() const { return m_root; }
  const std::filesystem::path& satelliteDir() const { return m_sat; }
  std::uint64_t bytesToEngine() const { return m_toEngine; }
  std::uint64_t bytesToSatellite() const { return m_toSatellite; }
  // The engine works in its satellite folder and finds its runtime folder
  // through the environment: before a call into this station's engine while
  // another's may have moved them, this makes them its own again.
  void enter() const;

 private:
  friend class VirtualAir;
  std::filesystem::path m_root, m_sat;
  std::deque<std::uint8_t> m_toEngineQueue;
  bool m_portOpen = false;
  std::uint64_t m_toEngine = 0, m_toSatellite = 0;
};

class VirtualAir {
 public:
  // Makes for each station a scratch config home and satellite folder,
  // CORVAN.INI for one satellite "PACSIM" and its engine; and the simulator
  // with `store`, one line per station.
  VirtualAir(AirConfig config, satsim::FileStore store);
  ~VirtualAir();

  // Starts every engine with the satellite's name, as `tavo PACSIM` would.
  void start();
  // Moves virtual time on by ms, carrying bytes both ways as they come.
  void run(std::uint64_t ms);

  std::size_t stationCount() const { return m_stations.size(); }
  AirStation& station(std::size_t i) { return *m_stations[i]; }
  const AirStation& station(std::size_t i) const { return *m_stations[i]; }
  const std::filesystem::path& satelliteDir() const { return m_stations[0]->satelliteDir(); }
  std::uint64_t bytesToEngine() const { return m_stations[0]->bytesToEngine(); }
  std::uint64_t bytesToSatellite() const { return m_stations[0]->bytesToSatellite(); }

 private:
  std::vector<std::unique_ptr<AirStation>> m_stations;  // before the names of station 0 below

 public:
  // Station 0, by the names a one-station test uses.
  platform::VirtualTimers& timers;
  RecordingSink& sink;
  engine::doubles::NullHost& host;
  std::unique_ptr<engine::Engine>& engine;
  std::function<bool(std::span<const std::uint8_t> kiss)>& beforeSatellite;
  std::function<void(std::span<const std::uint8_t>)>& onUplink;

  std::unique_ptr<satsim::Simulator> sim;
  std::vector<std::string> simLog;
  std::vector<std::uint64_t> simLogMs;  // when each line of simLog was written
  // Runs after every step of run(), all clocks and the satellite at the same
  // time (the bench's pool takes its frames here).
  std::function<void()> afterStep;

 private:
  void makeEngine(AirStation& st, const AirConfig& config, StationHooks hooks);
  void deliver(AirStation& st);
  bool several() const { return m_stations.size() > 1; }

  std::filesystem::path m_oldCwd;
};

}  // namespace corvan::harness
