// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/crc16.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {
using namespace corvan::shared;

// Pins two 16-bit CRCs to fixed values and checks that data followed by its own CRC, in the byte
// order that suits the variant, gives zero. The per-byte update functions must reach the same
// constants.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Crc16, PublishedCheckValues) {
  auto check = bytesOf("123456789");
  EXPECT_EQ(crc16Arc(check), 0xBB3D);
  EXPECT_EQ(crc16Xmodem(check), 0x31C3);
  EXPECT_EQ(crc16Arc({}), 0);
  EXPECT_EQ(crc16Xmodem({}), 0);
}

TEST(Crc16, ArcSentLowByteFirstChecksToZero) {
  // A SMACK frame: type byte 0x80, data 41 42, then the CRC low byte first.
  std::vector<std::uint8_t> frame{0x80, 0x41, 0x42};
  std::uint16_t crc = crc16Arc(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  EXPECT_EQ(crc16Arc(frame), 0);
  // One flipped bit must leave a non-zero result, or the zero above would prove little.
  frame[1] ^= 0x04;
  EXPECT_NE(crc16Arc(frame), 0);
}

TEST(Crc16, XmodemSentHighByteFirstChecksToZero) {
  std::vector<std::uint8_t> frame = bytesOf("broadcast body");
  std::uint16_t crc = crc16Xmodem(frame);
  // High byte first here; the other order would not cancel to zero.
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  EXPECT_EQ(crc16Xmodem(frame), 0);
  frame[3] ^= 0x80;
  EXPECT_NE(crc16Xmodem(frame), 0);
}

TEST(Crc16, UpdateMatchesWholeBuffer) {
  auto data = bytesOf("123456789");
  // Both variants start from zero, matching the result for empty input.
  std::uint16_t arc = 0, xm = 0;
  for (auto b : data) {
    arc = crc16ArcUpdate(arc, b);
    xm = crc16XmodemUpdate(xm, b);
  }
  EXPECT_EQ(arc, 0xBB3D);
  EXPECT_EQ(xm, 0x31C3);
}

}  // namespace
