// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path at full speed: KISS bytes from the port's queue through
// the KISS receiver and the AX.25 decoder to a handler. Input: 256-byte UI
// frames from the broadcast address to QST-1 with a good CRC, the way a
// satellite's file broadcast arrives.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <corvan/platform/profile.h>
#include <corvan/shared/crc16.h>

#include "core/engine.h"
#include "link/kiss.h"
#include "testing/frames.h"
#include "testing/memory_port.h"
#include "testing/quiet_station.h"

namespace {

using namespace corvan;

// Takes each file broadcast and throws it away.
class DiscardFiles final : public engine::ReceptionHooks {
 public:
  std::uint64_t frames = 0;
  void onFileBroadcast(engine::Engine&, const engine::ReceivedFrame&, std::span<const std::uint8_t> data,
                       std::uint16_t) override {
    benchmark::DoNotOptimize(data.data());
    ++frames;
  }
};

std::vector<std::uint8_t> kissInput(std::size_t frames) {
  std::mt19937 rng(12345);
  std::vector<std::uint8_t> out;
  for (std::size_t f = 0; f < frames; ++f) {
    std::vector<std::uint8_t> data(256 - 16 - 2);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::uint16_t crc = shared::crc16Xmodem(data);
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
    data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    const auto kiss = engine::doubles::kissFrame(engine::doubles::ax25Frame("QST-1", "SAT1-11", 0xBB, data));
    out.insert(out.end(), kiss.begin(), kiss.end());
  }
  return out;
}

void BM_ReceivePath(benchmark::State& state) {
  const std::vector<std::uint8_t> input = kissInput(4096);
  DiscardFiles files;
  engine::doubles::QuietStation station(platform::Profile("/nonexistent/CORVAN.INI"), 1'000'000'000u, &files);
  engine::Engine& e = station.engine;
  shared::encodeAddress("SAT1-11", e.ax25.broadcast);
  e.ax25.passStart = 1;  // the pass has begun: no full-duplex frame per run
  auto port = std::make_unique<engine::doubles::MemoryPort>(input);
  engine::doubles::MemoryPort* raw = port.get();
  e.serial.port = std::move(port);
  e.serial.receiveNotifications = true;

  for (auto _ : state) {
    raw->rewind();
    engine::receiveLoop(e);
  }
  if (files.frames != 4096u * state.iterations()) state.SkipWithError("frames were lost");
  state.SetBytesProcessed(static_cast<std::int64_t>(input.size()) * state.iterations());
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(files.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
