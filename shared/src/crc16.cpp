// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/crc16.h>

#include <array>

namespace corvan::shared {
namespace {

// Computes two 16-bit CRCs a byte at a time from tables built at compile time. The ARC form works
// from the low bit and the XMODEM form from the high bit, so their tables and update steps shift
// in opposite directions. Both start from zero, and a caller can carry the running value through
// the update functions to cover data that arrives in pieces.
constexpr std::array<std::uint16_t, 256> makeArcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? static_cast<std::uint16_t>((v >> 1) ^ 0xA001) : static_cast<std::uint16_t>(v >> 1);
    table[i] = v;
  }
  return table;
}

// The index starts in the high byte. For 1, seven shifts take 0x0100 to 0x8000 and the eighth
// drops that bit and leaves 0x1021.
constexpr std::array<std::uint16_t, 256> makeXmodemTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t v = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      v = (v & 0x8000) ? static_cast<std::uint16_t>((v << 1) ^ 0x1021) : static_cast<std::uint16_t>(v << 1);
    table[i] = v;
  }
  return table;
}

constexpr auto kArcTable = makeArcTable();
constexpr auto kXmodemTable = makeXmodemTable();

// Spot checks against the published tables, so a slip in the generators
// cannot go unnoticed.
static_assert(kArcTable[1] == 0xC0C1 && kArcTable[255] == 0x4040);
static_assert(kXmodemTable[1] == 0x1021 && kXmodemTable[255] == 0x1EF0);

}  // namespace

// With crc 0 and byte 1 this picks entry 1 and gives 0xC0C1.
std::uint16_t crc16ArcUpdate(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc >> 8) ^ kArcTable[(crc ^ byte) & 0xFF]);
}

std::uint16_t crc16Arc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t b : bytes) crc = crc16ArcUpdate(crc, b);
  return crc;
}

std::uint16_t crc16XmodemUpdate(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ kXmodemTable[((crc >> 8) ^ byte) & 0xFF]);
}

std::uint16_t crc16Xmodem(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t b : bytes) crc = crc16XmodemUpdate(crc, b);
  return crc;
}

}  // namespace corvan::shared
