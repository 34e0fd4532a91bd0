// The receive path at full speed: KISS bytes from the port's queue through
// the KISS receiver and the AX.25 decoder to a handler. Input: 256-byte UI
// frames from the broadcast address to QST-1 with a good CRC, the way a
// satellite's file broadcast arrives.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <corvan/platform/comm.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>
#include <corvan/shared/ax25_address.h>
#include <corvan/shared/crc16.h>

#include "core/engine.h"
#include "link/kiss.h"

namespace {

using namespace corvan;

// A port whose receive queue is a buffer in memory, read in bulk.
class MemoryPort final : public platform::CommPort {
 public:
  explicit MemoryPort(const std::vector<std::uint8_t>& input) : m_input(input) {}
  void rewind() { m_pos = 0; }
  bool configure(const platform::CommSettings&) override { return true; }
  int write(const std::uint8_t*, std::size_t size) override { return static_cast<int>(size); }
  int read(std::uint8_t* out, std::size_t max) override {
    const std::size_t n = std::min(max, m_input.size() - m_pos);
    std::memcpy(out, m_input.data() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
  }
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return m_input.size() - m_pos; }
  void flush(bool) override {}
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return "memory"; }

 private:
  const std::vector<std::uint8_t>& m_input;
  std::size_t m_pos = 0;
};

class NullHost final : public engine::EngineHost {
 public:
  void setTitle(std::string_view) override {}
  void enableSessionMenus(bool) override {}
  void checkMenuItem(int, bool) override {}
  void postClose() override {}
  void destroyWindow() override {}
  void messageBox(std::string_view, std::string_view) override {}
  bool askOkCancel(std::string_view, std::string_view) override { return false; }
  bool setSystemClock(std::uint32_t) override { return false; }
  void broadcastTimeChange() override {}
  void beep(bool) override {}
  void playWave(std::string_view) override {}
  int startProgram(std::string_view, engine::StartShow) override { return 2; }
  bool windowExists(std::string_view, std::string_view) override { return false; }
  void closeWindow(std::string_view, std::string_view) override {}
};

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
  const auto field = shared::buildAddressField(*shared::encodeAddress("QST-1"), *shared::encodeAddress("SAT1-11"),
                                               shared::CommandResponse::Command);
  std::vector<std::uint8_t> out;
  for (std::size_t f = 0; f < frames; ++f) {
    std::vector<std::uint8_t> frame(field.begin(), field.end());
    frame.push_back(0x03);
    frame.push_back(0xBB);
    std::vector<std::uint8_t> data(256 - 16 - 2);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    const std::uint16_t crc = shared::crc16Xmodem(data);
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
    data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.insert(frame.end(), data.begin(), data.end());
    out.push_back(0xC0);
    out.push_back(0x00);
    for (auto b : frame) {
      if (b == 0xC0) {
        out.push_back(0xDB);
        out.push_back(0xDC);
      } else if (b == 0xDB) {
        out.push_back(0xDB);
        out.push_back(0xDD);
      } else {
        out.push_back(b);
      }
    }
    out.push_back(0xC0);
  }
  return out;
}

void BM_ReceivePath(benchmark::State& state) {
  const std::vector<std::uint8_t> input = kissInput(4096);
  engine::NullSink sink;
  NullHost host;
  platform::VirtualTimers timers;
  DiscardFiles files;
  engine::EngineWiring w{sink, host, timers, timers, platform::Profile("/nonexistent/CORVAN.INI"), {}, &files};
  engine::Engine e(std::move(w));
  shared::encodeAddress("SAT1-11", e.ax25.broadcast);
  e.ax25.passStart = 1;  // the pass has begun: no full-duplex frame per run
  auto port = std::make_unique<MemoryPort>(input);
  MemoryPort* raw = port.get();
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
