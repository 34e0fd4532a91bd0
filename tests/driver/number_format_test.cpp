// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/number_format.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvan::kestrel {
namespace {

std::vector<std::uint8_t> bytes(NumberFormat f, std::uint32_t hz) {
  // Kept in a local variable so that both iterators come from the same object and stay valid while
  // the bytes are copied.
  auto out = formatFrequency(f, hz);
  return {out.view().begin(), out.view().end()};
}

std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(KestrelNumberFormatTest, Frequencies) {
  struct Case {
    NumberFormat format;
    std::uint32_t hz;
    std::vector<std::uint8_t> expected;
  };
  // Bcd4 packs eight digits, highest first, after dropping the last: 435123450 becomes 43 51 23
  // 45. 1269500000 would need nine, so its leading 12 shares one half-byte as C, giving C6 95 00
  // 00. Bcd5i packs ten digits in pairs, lowest pair first, so 0145800000 becomes 00 00 80 45 01.
  // Text11 pads with zeros to eleven characters.
  const Case cases[] = {
      {NumberFormat::Bcd4, 145800000, {0x14, 0x58, 0x00, 0x00}},
      {NumberFormat::Bcd4, 1269500000, {0xC6, 0x95, 0x00, 0x00}},  // 1200 MHz band as 12
      {NumberFormat::Bcd4, 435123450, {0x43, 0x51, 0x23, 0x45}},   // 10 Hz digit last, 1 Hz dropped
      {NumberFormat::Bcd4, 0, {0x00, 0x00, 0x00, 0x00}},
      {NumberFormat::Text11, 145800000, text("00145800000")},
      {NumberFormat::Text11, 435100000, text("00435100000")},
      {NumberFormat::Text11, 4294967295u, text("04294967295")},
      {NumberFormat::Bcd5i, 145800000, {0x00, 0x00, 0x80, 0x45, 0x01}},
      {NumberFormat::Bcd5i, 4294967295u, {0x95, 0x72, 0x96, 0x94, 0x42}},
      {NumberFormat::None, 145800000, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bytes(c.format, c.hz), c.expected) << static_cast<int>(c.format) << " " << c.hz;
}

TEST(KestrelNumberFormatTest, NamesAreExact) {
  EXPECT_EQ(parseNumberFormat("BCD4"), NumberFormat::Bcd4);
  EXPECT_EQ(parseNumberFormat("TEXT11"), NumberFormat::Text11);
  EXPECT_EQ(parseNumberFormat("BCD5I"), NumberFormat::Bcd5i);
  // Wrong case, a shortened name, a trailing blank and an empty name all give None, which formats
  // to no bytes at all.
  for (const char* other : {"bcd4", "Text11", "BCD5", "BCD4 ", "", "BCD5i"})
    EXPECT_EQ(parseNumberFormat(other), NumberFormat::None) << other;
}

}  // namespace
}  // namespace corvan::kestrel
