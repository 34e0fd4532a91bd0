// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes on a data-exchange connection: frames are taken or refused, never
// read out of bounds, and every frame taken encodes back to its own bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dde_wire.h"

using namespace corvan::platform::dde::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::uint8_t> buffer(data, data + size);
  for (;;) {
    const std::size_t before = buffer.size();
    std::vector<std::uint8_t> copy = buffer;
    Frame f;
    if (take(buffer, f) != Take::Frame) break;
    std::vector<std::uint8_t> again = encode(f);
    const std::size_t used = before - buffer.size();
    if (again.size() != used || !std::equal(again.begin(), again.end(), copy.begin())) std::abort();
  }
  return 0;
}
