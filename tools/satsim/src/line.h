// SPDX-License-Identifier: GPL-3.0-or-later
// One station's line to the simulated satellite: its KISS framing (a SMACK
// station is answered in SMACK) and its own loss decisions, so that stations
// under one footprint lose different frames.
#pragma once

#include <random>

#include <corvan/satsim/simulator.h>

namespace corvan::satsim {

struct Simulator::Line {
  Line(Simulator& sim, std::size_t number, Output out, GroundStation ground)
      : index(number),
        output(std::move(out)),
        station(ground),
        rng(ground.seed),
        decoder([&sim, this](std::span<const std::uint8_t> frame) { sim.handleFrame(*this, frame); }) {}

  // The next loss decision of this line, either way.
  bool lost() {
    if (station.lossRate <= 0.0) return false;
    return static_cast<double>(rng() % 1000000u) < station.lossRate * 1000000.0;
  }

  std::size_t index;
  Output output;
  GroundStation station;
  std::mt19937 rng;
  KissDecoder decoder;
  LineStats stats;
};

}  // namespace corvan::satsim
