// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 address fields from the air, and callsign texts from the settings.
#include <corvan/shared/ax25_address.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvan::shared;
  std::span<const std::uint8_t> in(data, size);

  auto dst = readAddress(in);
  auto src = size >= 7 ? readAddress(in.subspan(7)) : std::nullopt;
  if (dst) {
    std::string text = addressText(*dst);
    FUZZ_CHECK(text.size() <= 9);
    FUZZ_CHECK(addressEqual(*dst, *dst) && sameCall(*dst, *dst));
  }
  if (dst && src) {
    auto kind = classifyAddressField(*dst, *src);
    auto field = buildAddressField(*dst, *src, kind);
    auto d2 = readAddress(field);
    auto s2 = readAddress(std::span(field).subspan(7));
    FUZZ_CHECK(classifyAddressField(*d2, *s2) == kind);
    FUZZ_CHECK(addressEqual(*d2, *dst) && addressEqual(*s2, *src));
    FUZZ_CHECK((field[6] & 1) == 0 && (field[13] & 1) == 1);
  }

  // The same bytes as a callsign text: a text that encodes must survive its
  // own text form.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto a = encodeAddress(text)) {
    auto again = encodeAddress(addressText(*a));
    FUZZ_CHECK(again && *again == *a);
  }
  return 0;
}
