// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/number_format.h>

namespace corvan::kestrel {

NumberFormat parseNumberFormat(std::string_view name) {
  if (name == "BCD4") return NumberFormat::Bcd4;
  if (name == "TEXT11") return NumberFormat::Text11;
  if (name == "BCD5I") return NumberFormat::Bcd5i;
  return NumberFormat::None;
}

FrequencyBytes formatFrequency(NumberFormat format, std::uint32_t hertz) {
  // The ten decimal digits, most significant first (a 32-bit value has at most ten).
  std::uint8_t d[10];
  std::uint32_t v = hertz;
  for (int i = 9; i >= 0; --i) {
    d[i] = static_cast<std::uint8_t>(v % 10);
    v /= 10;
  }
  FrequencyBytes out;
  switch (format) {
    case NumberFormat::Bcd4:
      // Only the 1 GHz digit 1 survives, as the value 12 in the 100 MHz
      // nibble: 1269.5 MHz becomes C6 95 00 00.
      if (d[0] == 1) {
        d[0] = 0;
        d[1] = 12;
      }
      for (int i = 0; i < 4; ++i) out.bytes[out.count++] = static_cast<std::uint8_t>(d[1 + 2 * i] << 4 | d[2 + 2 * i]);
      break;
    case NumberFormat::Text11:
      out.bytes[out.count++] = '0';
      for (int i = 0; i < 10; ++i) out.bytes[out.count++] = static_cast<std::uint8_t>('0' + d[i]);
      break;
    case NumberFormat::Bcd5i:
      for (int i = 4; i >= 0; --i) out.bytes[out.count++] = static_cast<std::uint8_t>(d[2 * i] << 4 | d[2 * i + 1]);
      break;
    case NumberFormat::None:
      break;
  }
  return out;
}

}  // namespace corvan::kestrel
