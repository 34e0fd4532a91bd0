// SPDX-License-Identifier: GPL-3.0-or-later
// KISS bytes as a TNC might send them, framed, decoded and dispatched with
// every engine option that changes the path (SMACK, headers, clock, logs).
// The first input byte picks the read sizes, so frames split at any point.
#include <cstddef>
#include <cstdint>
#include <span>

#include <corvan/platform/profile.h>
#include <corvan/shared/ax25_address.h>

#include "core/engine.h"
#include "link/kiss.h"
#include "testing/quiet_station.h"

using namespace corvan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  engine::doubles::QuietStation station(platform::Profile("/nonexistent/CORVAN.INI"));
  engine::Engine& e = station.engine;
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
