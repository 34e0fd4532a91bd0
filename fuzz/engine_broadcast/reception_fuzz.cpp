// SPDX-License-Identifier: GPL-3.0-or-later
// Reception of hostile input: directory and file frames, saved hole lists
// (.HOL, TAVO.DHL) as found on disk. First byte: what the rest is.
//   0  a "%lX.HOL" for file 0x77, then a frame of that file opens its slot
//   1  a TAVO.DHL, then the directory is opened
//   2+ frames, each a 2-byte length (little-endian) and that many bytes;
//      a length with bit 15 set is a file frame, else a directory frame
#include <cstddef>
#include <cstdint>
#include <fstream>

#include <corvan/platform/profile.h>

#include "broadcast/file_reception.h"
#include "broadcast/reception.h"
#include "core/engine.h"
#include "scratch_home.h"
#include "testing/quiet_station.h"

namespace {

using namespace corvan;
using namespace corvan::engine;

struct Station {
  Station() {
    quiet.host.clockSettable = true;
    quiet.host.startResult = 33;
    engine.settings.callsign = "G0ABC";
    engine.settings.grabAll = true;
    engine.settings.gateway = true;
    engine.settings.gatewayCallsigns = "G0ABC SATGAT";
    reception.loadDirectory(engine);
    reception.obtainRequestTable(engine);
  }
  // Keeps the folder small across many runs.
  void restart() {
    reception.closeSession(engine);
    folder.clear();
    reception.loadDirectory(engine);
    reception.obtainRequestTable(engine);
  }
  // The station's home, in memory where there is room: each input writes and
  // renames hole lists, and on a disk those calls took most of its time.
  fuzz::ScratchHome home{"cvfr"};
  doubles::ScratchFolder folder{(home.root() / "sat-XXXXXX").string()};
  BroadcastReception reception;
  doubles::QuietStation quiet{platform::Profile(folder.root() / "CORVAN.INI"), 1'000'000'000u, &reception};
  Engine& engine = quiet.engine;
  int runs = 0;
};

void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Station st;
  if (++st.runs % 200 == 0) st.restart();
  if (size < 1) return 0;
  Engine& e = st.engine;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  if (mode == 0) {
    if (auto slot = findSlot(e, 0x77)) saveSlot(e, *slot);
    writeFile("77.HOL", data, size);
    static const std::uint8_t frame[] = {0x02, 0x77, 0, 0, 0, 0, 0x10, 0, 0, 1, 2, 3, 0, 0};
    st.reception.onFileBroadcast(e, {}, frame, sizeof frame - 1);
    return 0;
  }
  if (mode == 1) {
    writeFile("TAVO.DHL", data, size);
    st.reception.loadDirectory(e);
    return 0;
  }
  while (size >= 2) {
    const std::size_t header = static_cast<std::size_t>(data[0] | data[1] << 8);
    const std::size_t n = std::min<std::size_t>(header & 0x7FFF, size - 2);
    std::span<const std::uint8_t> frame(data + 2, n);
    // The dispatch never hands over fewer than the two CRC bytes.
    if (n >= 2 && n <= 511) {
      const auto length = static_cast<std::uint16_t>(n - 1);
      if (header & 0x8000)
        st.reception.onFileBroadcast(e, {}, frame, length);
      else
        st.reception.onDirectoryBroadcast(e, {}, frame, length);
    }
    data += 2 + n;
    size -= 2 + n;
  }
  return 0;
}
