// SPDX-License-Identifier: GPL-3.0-or-later
// The services' outside input. First byte: what the rest is.
//   0  a KEPSET bulletin's text (from the air)
//   1  a telemetry frame for the data-exchange slot (from the air)
//   2  a poke to the data-exchange service (from another program)
// Anything is a result, never a crash: a parsed set has a catalog number
// in the store's range, a slot is a whole KISS frame that decodes back to
// the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "config/dde_service.h"
#include "config/keps_capture.h"

using namespace corvan;
using namespace corvan::engine;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void kepsText(std::span<const std::uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const auto r = parseKepsText(text);
  if (!r) return;
  check(r->catalogNumber != 0);
  check(r->nameText().size() <= 12);
  check(r->epochRev >= 0 && r->epochRev <= 0xFFFF);
}

void telemetry(std::span<const std::uint8_t> frame) {
  TelemetrySlot slot;
  if (!encodeTelemetry(frame, slot)) return;
  check(slot.length >= 3 && slot.length <= TelemetrySlot::kSize);
  check(slot.bytes[0] == 0xC0 && slot.bytes[1] == 0x00 && slot.bytes[slot.length - 1] == 0xC0);
  std::vector<std::uint8_t> back;
  for (std::size_t i = 2; i + 1 < slot.length; ++i) {
    std::uint8_t b = slot.bytes[i];
    check(b != 0xC0);
    if (b == 0xDB) {
      check(i + 2 < slot.length);
      b = slot.bytes[++i] == 0xDC ? 0xC0 : 0xDB;
    }
    back.push_back(b);
  }
  check(back.size() == frame.size() && std::equal(back.begin(), back.end(), frame.begin()));
}

void poke(std::span<const std::uint8_t> data) {
  DdeTelemetryService service({});
  platform::dde::Request r;
  r.type = platform::dde::Transaction::Poke;
  r.topic = "Receive";
  r.item = "TLM";
  r.data.assign(data.begin(), data.end());
  const auto result = service.DDECALLBACK(r);
  check(!result.data);
  r.type = platform::dde::Transaction::Request;
  check(!service.DDECALLBACK(r).data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      kepsText(rest);
      break;
    case 1:
      telemetry(rest);
      break;
    default:
      poke(rest);
      break;
  }
  return 0;
}
