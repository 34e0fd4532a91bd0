// KISS bytes as a TNC might send them, framed, decoded and dispatched with
// every engine option that changes the path (SMACK, headers, clock, logs).
// The first input byte picks the read sizes, so frames split at any point.
#include <cstddef>
#include <cstdint>
#include <span>

#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>
#include <corvan/shared/ax25_address.h>

#include "core/engine.h"
#include "link/kiss.h"

namespace {

using namespace corvan;

class QuietHost final : public engine::EngineHost {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  engine::NullSink sink;
  QuietHost host;
  platform::VirtualTimers timers;
  engine::Engine e(engine::EngineWiring{sink, host, timers, timers, platform::Profile("/nonexistent/CORVAN.INI"), {}});
  shared::encodeAddress("SAT1-11", e.ax25.broadcast);
  shared::encodeAddress("SAT1-12", e.ax25.bbs);
  e.settings.printHeaders = data[0] & 1;
  e.settings.useClock = data[0] & 2;
  e.serial.smackMode = data[0] & 4;
  const std::size_t step = 1 + (data[0] >> 3);

  std::span<const std::uint8_t> input(data + 1, size - 1);
  while (!input.empty()) {
    std::span<const std::uint8_t> chunk = input.first(std::min(step, input.size()));
    std::size_t used = 0;
    while (!chunk.empty()) {
      engine::frameBytes(e, chunk, used);
      chunk = chunk.subspan(used);
    }
    input = input.subspan(std::min(step, input.size()));
  }
  // The sending side with what was received as payload.
  engine::resetTransmitBuffer(e);
  engine::txAppend(e, std::span(data, std::min<std::size_t>(size, 1536)));
  engine::sendFrame(e);  // no port: refused, nothing written
  return 0;
}
