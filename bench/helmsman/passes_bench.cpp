// SPDX-License-Identifier: GPL-3.0-or-later
// The pass list of a station with 20 satellites for the next 24 hours, as
// `helmsman --passes` and the window compute it; and one look-angle step of
// the tracker (orbit model and look angles of one satellite).
#include <benchmark/benchmark.h>

#include <corvan/helmsman/pass_list.h>

#include <vector>

using namespace corvan;
using namespace corvan::helmsman;

namespace {

// Twenty low orbits like the store-and-forward satellites' (sun-synchronous,
// 14.2 to 15.2 revolutions a day), spread over the sky, and two of them high.
std::vector<TrackedSatellite> twentySatellites() {
  std::vector<TrackedSatellite> sats;
  for (int i = 0; i < 20; ++i) {
    shared::OrbitalElements e;
    e.name = "SAT" + std::to_string(i + 1);
    e.catalogNumber = 40000 + i;
    e.epochYear = 2026;
    e.epochDay = 364.5;
    e.inclination = i < 18 ? 97.5 + 0.1 * i : 63.4;
    e.raan = 18.0 * i;
    e.eccentricity = i < 18 ? 0.001 + 0.0001 * i : 0.7;
    e.argPerigee = 270.0;
    e.meanAnomaly = 37.0 * i;
    e.meanMotion = i < 18 ? 14.2 + 0.055 * i : 2.006;  // the last two: 12-hour orbits (deep space)
    e.bstar = 1e-4;
    TrackedSatellite t;
    t.config.name = e.name;
    t.model = shared::Sgp4::create(e);
    sats.push_back(std::move(t));
  }
  return sats;
}

const Station kStation{52.37, 4.89, 10.0};
constexpr double kFrom = 1798761600.0;  // 2027-01-01 00:00 UTC

void PassList20Satellites24Hours(benchmark::State& state) {
  const auto sats = twentySatellites();
  PassSearch search;
  search.from = kFrom;
  search.hours = 24;
  std::size_t passes = 0;
  for (auto _ : state) {
    const auto list = passList(sats, kStation, search);
    passes = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["passes"] = static_cast<double>(passes);
}
BENCHMARK(PassList20Satellites24Hours)->Unit(benchmark::kMillisecond);

void LookAnglesOneSatellite(benchmark::State& state) {
  const auto sats = twentySatellites();
  double t = kFrom;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookAnglesAt(*sats[0].model, kStation, t));
    t += 1.0;
  }
}
BENCHMARK(LookAnglesOneSatellite);

}  // namespace

BENCHMARK_MAIN();
