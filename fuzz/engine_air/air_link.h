// SPDX-License-Identifier: GPL-3.0-or-later
// A StationRig on the air with a simulated satellite: the engine's port
// joined to the simulator's KISS side in virtual time, with optional hostile
// noise (random frames and bytes) between the satellite's frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include <corvan/satsim/simulator.h>

#include "station_rig.h"

namespace corvan::robust {

struct Noise {
  double frameRate = 0.0;   // chance, per satellite frame, of a garbage frame before it
  std::uint32_t seed = 1;
};

class AirLink {
 public:
  // The simulator's clock starts at the rig's (config.unixStart is set).
  AirLink(StationRig& rig, satsim::SimConfig config, satsim::FileStore store, Noise noise = {});
  ~AirLink();

  // Moves virtual time on by ms, carrying bytes both ways.
  void run(std::uint64_t ms);
  // Runs until done() holds or ms pass; true when it held.
  bool runUntil(std::uint64_t ms, const std::function<bool()>& done);

  satsim::Simulator& sim() { return *m_sim; }
  // Every block handed to the engine, with the virtual time it arrived.
  std::function<void(std::uint64_t nowMs, std::span<const std::uint8_t>)> onDeliver;
  std::uint64_t garbageFrames() const { return m_garbage; }
  // With gridMs > 0, the satellite's bytes reach the engine only when the
  // rig's clock is a multiple of gridMs, as a recording in the air target's
  // 250 ms time records replays them.
  std::uint64_t gridMs = 0;

 private:
  void fromSatellite(std::span<const std::uint8_t> bytes);
  StationRig& m_rig;
  std::unique_ptr<satsim::Simulator> m_sim;
  std::vector<std::uint8_t> m_pending;
  Noise m_noise;
  std::mt19937 m_rng;
  std::uint64_t m_garbage = 0;
  std::uint64_t m_origin = 0;
};

// The sample files of the simulator for `station`, uploaded before `now`;
// with bigText > 0 also a message of that many text bytes to all, which
// takes minutes of air time.
satsim::FileStore sampleStore(const std::string& station, std::uint32_t now, std::size_t bigText = 0);

}  // namespace corvan::robust
