// SPDX-License-Identifier: GPL-3.0-or-later
// A station working a modern server ("Protocol"=1) fed hostile frames: the
// dispatch, directory fragments joined by their contents, file pieces
// without the offset flag, queue lists, status texts, answers and link
// frames with unmarked addresses; and the dialect's readers on raw bytes.
//
// Byte 0 says what the rest is:
//   0   one header for the readers (complete, newest, the number stamped)
//       and one queue text
//   1+  frames, each a 2-byte length (little-endian) and that many bytes from
//       the first address byte; a length with bit 15 set lets a second pass
//       between the frame and the next
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>

#include "broadcast/modern_reception.h"
#include "broadcast/reception.h"
#include "core/engine.h"
#include "core/events.h"
#include "link/ax25_dispatch.h"
#include "requests/modern_requests.h"
#include "requests/request_module.h"
#include "scratch_home.h"
#include "testing/null_host.h"

namespace {

using namespace corvan;
using namespace corvan::engine;


// One station for the whole run; its folder is emptied now and then.
struct ModernStation {
  ModernStation() {
    std::filesystem::create_directories(root / "sat");
    std::ofstream(root / "CORVAN.INI")
        << "[General]\nSatellites=1\nComms Settings=1\n[Station]\nCallsign=G0ABC\n[Satellite 1]\nName=SAT\n"
           "Satellite Directory=" << (root / "sat").string()
        << "\nComms Setting=Radio\nBBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nProtocol=1\nRun Postie=0\n"
           "AOS Delay=0\nProcess Threshold=0\n[Comms 1]\nName=Radio\nTest SMACK=0\n";
    prepare();
    start();
  }
  // A message waiting, so BBSTAT texts and link frames reach the uploader.
  void prepare() {
    static const std::uint8_t message[] = {0xAA, 0x55, 0x01, 0x00, 0x04, 0, 0, 0, 0, 0x00, 0x00, 0x00, 'H', 'i'};
    std::ofstream(root / "sat" / "NOTE.OUT", std::ios::binary)
        .write(reinterpret_cast<const char*>(message), sizeof message);
  }
  void start() {
    EngineWiring w{sink, host, timers, timers, platform::Profile(root / "CORVAN.INI"), {}, &reception, &requests,
                   nullptr};
    engine = std::make_unique<Engine>(std::move(w));
    wireReception(*engine, nullptr, &requests);
    timers.setCallback([this](int id) { onTimer(*engine, id); });
    startEngine(*engine, "sat");
  }
  void restart() {
    engine.reset();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root / "sat", ec)) std::filesystem::remove_all(e.path(), ec);
    prepare();
    start();
  }
  corvan::fuzz::ScratchHome home{"cvfm"};
  const std::filesystem::path root = home.root();
  NullSink sink;
  doubles::NullHost host{true, 33};
  platform::VirtualTimers timers{1'750'000'000u};
  BroadcastReception reception;
  RequestModule requests{7};
  std::unique_ptr<Engine> engine;
  int runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (mode == 0) {
    (void)modernHeaderComplete(rest);
    (void)modernHeaderIsNewest(rest, rest.size() >= 4 ? rest[0] | rest[1] << 8 : 0);
    std::vector<std::uint8_t> copy(rest.begin(), rest.end());
    (void)stampFileNumber(copy, 0x1234);
    (void)classicQueueText(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    return 0;
  }
  static ModernStation st;
  if (++st.runs % 200 == 0) st.restart();
  std::size_t at = 0;
  while (at + 2 <= rest.size()) {
    const std::size_t header = static_cast<std::size_t>(rest[at] | rest[at + 1] << 8);
    at += 2;
    const std::size_t n = std::min<std::size_t>(header & 0x7FFF, rest.size() - at);
    dispatchFrame(*st.engine, rest.subspan(at, n));
    at += n;
    if (header & 0x8000) st.timers.advance(1000);
  }
  return 0;
}
