// SPDX-License-Identifier: GPL-3.0-or-later
// The number formats in which radios take a frequency (hertz, unsigned
// 32-bit), named by the "Frequency" key of a radio's definition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvan::kestrel {

enum class NumberFormat {
  None,    // unknown name: no digits are sent
  Bcd4,    // 4 bytes, 10 Hz units from the 100 MHz digit, MSB first; 1200 MHz band as 12
  Text11,  // 11 ASCII digits with leading zeros
  Bcd5i,   // 10 digits packed into 5 bytes, least significant byte first
};

// "BCD4", "TEXT11", "BCD5I" exactly (case matters); anything else None.
NumberFormat parseNumberFormat(std::string_view name);

struct FrequencyBytes {
  std::array<std::uint8_t, 11> bytes{};
  std::size_t count = 0;
  std::span<const std::uint8_t> view() const { return {bytes.data(), count}; }
};

FrequencyBytes formatFrequency(NumberFormat format, std::uint32_t hertz);

}  // namespace corvan::kestrel
