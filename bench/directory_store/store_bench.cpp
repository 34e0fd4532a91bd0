// SPDX-License-Identifier: GPL-3.0-or-later
// New directory entries into a store that already holds N of them (10,000
// and 100,000): the frame as the dispatch hands it over, the header stored,
// classified by the station's equations, recorded in the request table and
// listed. The store is filled the same way before timing starts. The cost
// per frame should not grow with N.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <corvan/platform/profile.h>
#include <corvan/satsim/broadcast_frames.h>
#include <corvan/shared/pfh_writer.h>

#include "broadcast/reception.h"
#include "config/equations.h"
#include "core/engine.h"
#include "testing/quiet_station.h"

namespace {

using namespace corvan;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNow = 1767225600;

// The directory frame of entry i: upload times 10 s apart, one fragment.
Bytes entryFrame(std::uint32_t i) {
  using shared::PfhItem;
  const std::vector<PfhItem> items{PfhItem::number(1, 0x10000 + i, 4), PfhItem::paddedText(2, "BULL", 8),
                                   PfhItem::paddedText(3, "TXT", 3),    PfhItem::number(4, 900 + i % 5000, 4),
                                   PfhItem::text(16, i % 3 ? "W1AW" : "G3RUH"),
                                   PfhItem::text(20, i % 4 ? "ALL" : "G4KLX"),
                                   PfhItem::text(34, "Bulletin number " + std::to_string(i))};
  const Bytes header = *shared::writePfhFile(items, {});
  satsim::DirectoryFragment f;
  f.flags = satsim::kDirLastFragment;
  f.fileNumber = 0x10000 + i;
  f.tOld = kNow - 2'000'000 + 10 * i;
  f.tNew = f.tOld + 9;
  f.data = header;
  return satsim::buildDirectoryInfo(f);
}

struct Station {
  Station() {
    std::ofstream("TAVO.EQN") << "Mine\n[PRIORITY]\n{ DESTINATION = G4KLX }\n[AUTO]\n{ TITLE = \"KEPS\" }\n";
    e.settings.callsign = "G4KLX";
    e.core.satelliteName = "SAT";
    reception.loadDirectory(e);
    reception.obtainRequestTable(e);
    services.loadEquations(e);
    // The hole list starts with everything from before the first entry.
    e.broadcast.directory.holes.assign({{kNow - 2'000'000, engine::kOpenEnd}});
  }
  ~Station() { reception.closeSession(e); }
  void feed(const Bytes& frame) {
    reception.onDirectoryBroadcast(e, {}, frame, static_cast<std::uint16_t>(frame.size() - 1));
  }
  engine::doubles::ScratchFolder folder{"/tmp/cvd-XXXXXX"};
  engine::BroadcastReception reception;
  engine::EquationServiceHooks services;
  engine::doubles::QuietStation quiet{platform::Profile(folder.root() / "CORVAN.INI"), kNow, &reception, nullptr,
                                      &services};
  engine::Engine& e = quiet.engine;
};

void DirectoryIntoStore(benchmark::State& state) {
  const auto held = static_cast<std::uint32_t>(state.range(0));
  Station st;
  for (std::uint32_t i = 0; i < held; ++i) st.feed(entryFrame(i));
  std::uint32_t next = held;
  // Frames are made ahead, in batches, outside the timed part.
  std::vector<Bytes> batch;
  std::size_t at = 0;
  for (auto _ : state) {
    if (at == batch.size()) {
      state.PauseTiming();
      batch.clear();
      for (int k = 0; k < 1000; ++k) batch.push_back(entryFrame(next++));
      at = 0;
      state.ResumeTiming();
    }
    st.feed(batch[at++]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["holes"] = static_cast<double>(st.e.broadcast.directory.holes.size());
}
BENCHMARK(DirectoryIntoStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
