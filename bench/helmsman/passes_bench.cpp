// SPDX-License-Identifier: GPL-3.0-or-later
// The pass list as `helmsman --passes` and the window compute it: 20
// satellites for the next 24 hours, and 200 for a week; and one look-angle
// step of the tracker (orbit model and look angles of one satellite).
#include <benchmark/benchmark.h>

#include <corvan/helmsman/pass_list.h>

#include <vector>

#include "constellation.h"

using namespace corvan;
using namespace corvan::helmsman;
using fixture::constellation;
using fixture::kConstellationEpoch;

namespace {

const Station kStation{52.37, 4.89, 10.0};

void passListOf(benchmark::State& state, int satellites, double hours) {
  const auto sats = constellation(satellites);
  PassSearch search;
  search.from = kConstellationEpoch;
  search.hours = hours;
  std::size_t passes = 0;
  for (auto _ : state) {
    const auto list = passList(sats, kStation, search);
    passes = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["passes"] = static_cast<double>(passes);
}

void PassList20Satellites24Hours(benchmark::State& state) { passListOf(state, 20, 24); }
BENCHMARK(PassList20Satellites24Hours)->Unit(benchmark::kMillisecond);

void PassList200Satellites7Days(benchmark::State& state) { passListOf(state, 200, 24 * 7); }
BENCHMARK(PassList200Satellites7Days)->Unit(benchmark::kMillisecond);

void LookAnglesOneSatellite(benchmark::State& state) {
  const auto sats = constellation(1);
  double t = kConstellationEpoch;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookAnglesAt(*sats[0].model, kStation, t));
    t += 1.0;
  }
}
BENCHMARK(LookAnglesOneSatellite);

}  // namespace

BENCHMARK_MAIN();
