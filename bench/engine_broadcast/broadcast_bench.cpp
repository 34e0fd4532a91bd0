// SPDX-License-Identifier: GPL-3.0-or-later
// Reception at full speed, in a scratch satellite folder:
//   DirectoryFrames/N: new directory entries, one frame each, into a
//     directory whose hole list has N holes (N entries still to come in a
//     store of many more); every entry closes one hole, in random order.
//   FileFrames/H: 200-byte file frames into a 2,048,000-byte download with
//     H holes, each frame landing in a random hole.
// Per-frame cost should stay flat as N and H grow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <corvan/platform/profile.h>

#include "broadcast/directory.h"
#include "broadcast/file_reception.h"
#include "broadcast/reception.h"
#include "broadcast/request_table.h"
#include "core/engine.h"
#include "testing/quiet_station.h"

namespace {

using namespace corvan;
using namespace corvan::engine;
using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void item(Bytes& b, std::uint16_t id, const Bytes& v) {
  b.push_back(static_cast<std::uint8_t>(id));
  b.push_back(static_cast<std::uint8_t>(id >> 8));
  b.push_back(static_cast<std::uint8_t>(v.size()));
  b.insert(b.end(), v.begin(), v.end());
}
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes number(std::uint32_t v) {
  Bytes b;
  put32(b, v);
  return b;
}

// A scratch satellite folder and an engine in it with an open session.
struct Station {
  Station() {
    quiet.host.clockSettable = true;
    quiet.host.startResult = 33;
    engine.settings.callsign = "G0ABC";
    engine.settings.grabAll = true;
    engine.core.satelliteName = "SAT";
    reception.loadDirectory(engine);
    reception.obtainRequestTable(engine);
  }
  ~Station() { reception.closeSession(engine); }
  doubles::ScratchFolder folder{"/tmp/cvb-XXXXXX"};
  BroadcastReception reception;
  doubles::QuietStation quiet{platform::Profile(folder.root() / "CORVAN.INI"), 1'000'000'000u, &reception};
  Engine& engine = quiet.engine;
};

Bytes directoryFrame(std::uint32_t fileNumber, std::uint32_t tOld, std::uint32_t tNew) {
  Bytes header{0xAA, 0x55};
  item(header, 1, number(fileNumber));
  item(header, 4, number(2000));
  item(header, 0x10, text("AB1CD"));
  item(header, 0x14, text("ALL"));
  item(header, 0x22, text("A bulletin of no particular interest"));
  header.insert(header.end(), {0, 0, 0});
  Bytes f{0x20};
  put32(f, fileNumber);
  put32(f, 0);
  put32(f, tOld);
  put32(f, tNew);
  f.insert(f.end(), header.begin(), header.end());
  f.insert(f.end(), {0, 0});
  return f;
}

void DirectoryFrames(benchmark::State& state) {
  const auto holes = static_cast<std::uint32_t>(state.range(0));
  Station st;
  constexpr std::uint32_t kBase = 900'000'000u;
  std::mt19937 rng(1);
  std::vector<std::uint32_t> order(holes);
  std::vector<Bytes> frames;
  std::size_t next = 0;
  std::uint32_t fileNumber = 1;
  auto refill = [&] {
    // Holes [base + 20i, base + 20i + 10), the last open; frames closing them in random order.
    std::vector<Hole> h;
    for (std::uint32_t i = 0; i < holes; ++i) h.push_back({kBase + 20 * i, kBase + 20 * i + 10});
    h.push_back({kBase + 20 * holes, kOpenEnd});
    st.engine.broadcast.directory.holes.assign(std::move(h));
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), rng);
    frames.clear();
    for (std::uint32_t i : order) frames.push_back(directoryFrame(fileNumber++, kBase + 20 * i, kBase + 20 * i + 9));
    next = 0;
  };
  refill();
  for (auto _ : state) {
    if (next == frames.size()) {
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
    const Bytes& f = frames[next++];
    st.reception.onDirectoryBroadcast(st.engine, {}, f, static_cast<std::uint16_t>(f.size() - 1));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DirectoryFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

Bytes fileFrame(std::uint32_t fileNumber, std::uint32_t offset, const Bytes& data) {
  Bytes f{0x02};
  put32(f, fileNumber);
  f.push_back(0);
  f.push_back(static_cast<std::uint8_t>(offset));
  f.push_back(static_cast<std::uint8_t>(offset >> 8));
  f.push_back(static_cast<std::uint8_t>(offset >> 16));
  f.insert(f.end(), data.begin(), data.end());
  f.insert(f.end(), {0, 0});
  return f;
}

void FileFrames(benchmark::State& state) {
  const auto holeCount = static_cast<std::uint32_t>(state.range(0));
  constexpr std::uint32_t kSize = 2'048'000;
  constexpr std::uint32_t kFile = 0x1234;
  Station st;
  const auto slotIndex = openSlot(st.engine, kFile);
  if (!slotIndex) {
    state.SkipWithError("no slot");
    return;
  }
  ReceptionSlot& slot = st.engine.broadcast.files.downloads[static_cast<std::size_t>(*slotIndex)];
  const Bytes data(200, 0x5A);
  std::mt19937 rng(2);
  const std::uint32_t spacing = kSize / holeCount;
  auto reset = [&] {
    // Holes of half the spacing; the file's end is known.
    std::vector<Hole> h;
    for (std::uint32_t i = 0; i < holeCount; ++i) h.push_back({i * spacing, i * spacing + spacing / 2});
    slot.holes.assign(std::move(h));
    slot.fileSize = kSize;
    slot.sizeKnown = true;
    slot.scan.phase = shared::SizeScanPhase::SizeKnown;
  };
  reset();
  for (auto _ : state) {
    if (slot.holes.size() < holeCount / 2 || slot.fileNumber != kFile) {
      state.PauseTiming();
      if (slot.fileNumber != kFile) openSlot(st.engine, kFile);
      reset();
      state.ResumeTiming();
    }
    // A frame at the front of a random hole.
    const Hole& h = slot.holes[std::uniform_int_distribution<std::size_t>(0, slot.holes.size() - 1)(rng)];
    const Bytes f = fileFrame(kFile, h.start, data);
    st.reception.onFileBroadcast(st.engine, {}, f, static_cast<std::uint16_t>(f.size() - 1));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FileFrames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
