// SPDX-License-Identifier: GPL-3.0-or-later
// Pool payloads from the broker, written by anyone who may publish there.
#include <corvan/shared/pool_payload.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvan::shared;
  std::span<const std::uint8_t> in(data, size);
  const auto payload = decodePoolPayload(in);
  if (!payload) return 0;
  FUZZ_CHECK(isPoolCallsign(payload->receiver));
  FUZZ_CHECK(payload->frame.size() >= kPoolFrameMin && payload->frame.size() <= kPoolFrameMax);
  // One layout, no slack: what decodes encodes back to the same bytes.
  const auto again = encodePoolPayload(payload->receiver, payload->heardUtc, payload->frame);
  FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), in.begin()));
  return 0;
}
