// SPDX-License-Identifier: GPL-3.0-or-later
// What the web view takes to answer the directory page of 10,000 entries:
// a page of the view, the last page, a search over every title, and a
// reload after the store changed. Each request goes the whole way through
// the service (the store check, the request table, the view, the JSON).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <corvan/platform/profile.h>

#include "bench_station.h"
#include "core/web_service.h"
#include "store_fixture.h"

namespace {

using namespace corvan::web;
namespace fs = std::filesystem;

struct Station {
  fs::path root = corvan::browser::fixture::freshFolder("web-bench");
  fs::path ini = bench::writeBenchStation(root);
  WebService service{corvan::platform::Profile(ini), WebSettings{}, options(), hooks()};
  ~Station() { fs::remove_all(root); }

  static ServiceOptions options() { return {}; }
  static StationHooks hooks() {
    StationHooks h;
    // A new second at every request: each one looks at the folders again,
    // as the first request of each second does.
    h.now = [] {
      static std::int64_t t = 1790000000;
      return t++;
    };
    return h;
  }
};

Station& station() {
  static Station s;
  return s;
}

HttpResponse get(std::string path, Params query) {
  HttpRequest r;
  r.path = std::move(path);
  r.query = std::move(query);
  return station().service.handle(r);
}

void directoryPage(benchmark::State& state, Params query) {
  if (get("/api/directory", query).body.find("\"directory\":10000") == std::string::npos) {
    state.SkipWithError("not 10000 entries");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const HttpResponse r = get("/api/directory", query);
    bytes = r.body.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void FirstPageOfTenThousand(benchmark::State& s) { directoryPage(s, {{"page", "0"}, {"size", "50"}}); }
BENCHMARK(FirstPageOfTenThousand)->Unit(benchmark::kMillisecond);

void LastPageOfTenThousand(benchmark::State& s) { directoryPage(s, {{"page", "199"}, {"size", "50"}}); }
BENCHMARK(LastPageOfTenThousand)->Unit(benchmark::kMillisecond);

void SearchTitlesOfTenThousand(benchmark::State& s) { directoryPage(s, {{"title", "NUMBER 24"}, {"size", "500"}}); }
BENCHMARK(SearchTitlesOfTenThousand)->Unit(benchmark::kMillisecond);

void ReloadTenThousand(benchmark::State& state) {
  const auto& s = station();
  const StationConfig config = StationConfig::read(corvan::platform::Profile(s.ini));
  for (auto _ : state) {
    StationDirectory dir;
    dir.refresh(*config.satellite(""), config);
    if (dir.list().size() != 10000) state.SkipWithError("not 10000 entries");
    benchmark::DoNotOptimize(dir);
  }
}
BENCHMARK(ReloadTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
