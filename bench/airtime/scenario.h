// SPDX-License-Identifier: GPL-3.0-or-later
// The air-time scenario every run of the bench works: a satellite of 50
// entries that broadcasts only what it is asked for, 10 of them wanted by
// the station's equations, at 9600 bps with the given frame loss both ways.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "virtual_air.h"

namespace corvan::airtime {

inline constexpr int kEntries = 50;

// The satellite's files, uploaded a minute apart before the pass.
satsim::FileStore scenarioStore();
// The simulator and station settings of the scenario at `loss`, the loss
// decisions drawn from `seed` (station i: seed + i).
inline constexpr std::uint32_t kDefaultSeed = 3;
harness::AirConfig scenarioConfig(double loss, std::uint32_t seed = kDefaultSeed);
// The wanted files' equation in the station's satellite folder.
void writeWants(const std::filesystem::path& satelliteDir);
// File numbers of the wanted files and their sizes.
std::vector<std::uint32_t> wantedNumbers(const satsim::Simulator& sim);
bool isWanted(std::size_t index);

// The least air time, in ms: each directory header in fragments of the
// satellite's size and each wanted file in pieces of its size, every frame once.
std::uint64_t leastMs(const satsim::Simulator& sim, const satsim::SimConfig& c);

// The station holds the directory up to date and every wanted file.
bool complete(const harness::AirStation& station, const std::vector<std::uint32_t>& wanted);

}  // namespace corvan::airtime
