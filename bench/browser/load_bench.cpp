// SPDX-License-Identifier: GPL-3.0-or-later
// How long the browser takes to load a directory store of 10,000 entries
// (the newest store file and three older ones, 2,500 entries each, with
// Maximum Messages raised) and to fill the list with a view of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <corvan/platform/memory.h>

#include "core/display_list.h"
#include "core/equation_views.h"
#include "core/store_loader.h"
#include "store_fixture.h"

namespace {

using namespace corvan::browser;
namespace fs = std::filesystem;

// Writes a directory store of four files to a scratch folder, then times loading it and filling
// views from it. Both benchmarks share the one Store that store() keeps, so the folder is built
// once, outside the timed loops, and removed when the program exits. The load benchmark reads the
// disk on every iteration, while the view benchmark loads once and times only the fills.
struct Store {
  fs::path dir;
  Store() {
    dir = fixture::freshFolder("bench");
    fs::create_directories(dir / "run");
    setenv("CORVAN_RUNTIME", (dir / "run").c_str(), 1);
    std::uint32_t number = 0x10000;
    for (std::uint32_t file = 0; file < 4; ++file) {
      std::vector<fixture::FixtureEntry> entries;
      for (int i = 0; i < 2500; ++i) {
        fixture::FixtureEntry e;
        // Numbers run on from file to file, 0x10000 to 0x1270F, so no two entries share one.
        e.fileNumber = number++;
        e.fileSize = 500 + static_cast<std::uint32_t>(i) * 37;
        e.fileType = static_cast<std::uint8_t>(i % 4 == 0 ? 2 : 0);
        e.destination = i % 4 == 0 ? "ALL" : "G4KLX";
        e.title = "Directory entry title number " + std::to_string(i);
        e.keywords = "KEPS";
        entries.push_back(e);
      }
      fixture::writeStoreFile(dir, file, entries);
    }
    // A few hundred hole lists, as a station keeps between passes.
    for (std::uint32_t n = 0x10000; n < 0x10000 + 300; ++n) fixture::writeHoleList(dir, n, 5000, {{1000, 2000}});
  }
  ~Store() { fs::remove_all(dir); }
};

Store& store() {
  // Built on the first call and kept, since the library may run a benchmark function several times
  // while it settles the iteration count.
  static Store s;
  return s;
}

LoadRules rules() {
  LoadRules r;
  r.callsign = "G4KLX";
  r.loadBbs = true;
  r.maxPfhFiles = 3;
  // Exactly the 4 x 2500 entries written; a lower limit could trip the size check in
  // LoadTenThousandEntries.
  r.maxMessages = 10000;
  return r;
}

void LoadTenThousandEntries(benchmark::State& state) {
  const auto& s = store();
  for (auto _ : state) {
    DirectoryList list;
    DirectoryStatistics stats;
    loadStore(s.dir, rules(), list, stats);
    applyHoleLists(s.dir, list);
    applyDiskMarks(s.dir, list);
    // A load that dropped entries would do less work and look faster, so a wrong count fails the
    // run.
    if (list.size() != 10000) state.SkipWithError("not 10000 entries");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(LoadTenThousandEntries)->Unit(benchmark::kMillisecond);

void FillViewsOfTenThousand(benchmark::State& state) {
  const auto& s = store();
  DirectoryList list;
  DirectoryStatistics stats;
  loadStore(s.dir, rules(), list, stats);
  RequestTableLink table;
  table.allocateFrom(s.dir / "TAVO.INF");
  for (std::uint32_t n = 0x10000; n < 0x10000 + 1000; ++n) table.setFileStatus(n, 8, n);
  const auto views = readEquationViews("[Big]{FILESIZE > 50000 & STATUS = GRAB }");
  DisplayList shown;
  for (auto _ : state) {
    fillFixedView(FixedView::All, list, table, shown);
    fillFixedView(FixedView::Changes, list, table, shown);
    // at() throws if the equation text gave no view, rather than reading past the end.
    FillEquationView(views.views.at(0), list, table, shown);
    benchmark::DoNotOptimize(shown);
  }
  table.release(s.dir / "TAVO.INF");
}
BENCHMARK(FillViewsOfTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
