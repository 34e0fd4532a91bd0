// SPDX-License-Identifier: GPL-3.0-or-later
// The pool payload: its layout byte by byte, and what a decoder refuses.
#include <corvan/shared/pool_payload.h>

#include <gtest/gtest.h>

#include <vector>

namespace corvan::shared {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i holds i modulo 256, so a frame that comes back shifted, cut or with bytes swapped no
// longer compares equal.
Bytes frameOf(std::size_t n) {
  Bytes f(n);
  for (std::size_t i = 0; i < n; ++i) f[i] = static_cast<std::uint8_t>(i);
  return f;
}

TEST(PoolPayload, LayoutByteByByte) {
  const Bytes frame = frameOf(16);
  const Bytes payload = encodePoolPayload("N0AAA-7", 0x6543210Fu, frame);
  // The time goes low byte first, so 0x6543210F becomes 0F 21 43 65. The callsign carries its
  // length, here 7, but the frame does not: it is whatever follows the callsign.
  Bytes expected{0x01, 0x0F, 0x21, 0x43, 0x65, 7, 'N', '0', 'A', 'A', 'A', '-', '7'};
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(payload, expected);

  const auto back = decodePoolPayload(payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->receiver, "N0AAA-7");
  EXPECT_EQ(back->heardUtc, 0x6543210Fu);
  EXPECT_EQ(back->frame, frame);
}

TEST(PoolPayload, EncoderRefusesWhatTheLayoutCannotCarry) {
  EXPECT_TRUE(encodePoolPayload("n0aaa", 0, frameOf(16)).empty()) << "callsigns are sent as written on the air";
  EXPECT_TRUE(encodePoolPayload("N0AAA", 0, frameOf(15)).empty());
  EXPECT_TRUE(encodePoolPayload("N0AAA", 0, frameOf(kPoolFrameMax + 1)).empty());
  // The maximum allows for a callsign of nine characters, and N0AAA has five, which leaves the
  // payload 4 bytes under it.
  EXPECT_EQ(encodePoolPayload("N0AAA", 0, frameOf(kPoolFrameMax)).size(), kPoolPayloadMax - 4);
}

TEST(PoolPayload, DecoderRefusesUnknownVersionsAndMalformedPayloads) {
  // This payload has 31 bytes: 6 of header, the callsign at offsets 6 to 10 and 20 of frame. The
  // offsets in the cases below count on that.
  const Bytes good = encodePoolPayload("G4XYZ", 1, frameOf(20));
  // Changes one byte in a copy, so that each case differs from the good payload in that place
  // alone.
  auto with = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"empty", {}},
      {"header only", Bytes(good.begin(), good.begin() + 6)},
      {"version 0", with(0, 0)},
      {"version 2", with(0, 2)},
      {"callsign length 0", with(5, 0)},
      {"callsign length 10", with(5, 10)},
      {"callsign longer than the payload", with(5, 9)},
      {"lower case in the callsign", with(6, 'g')},
      {"a blank in the callsign", with(8, ' ')},
      {"frame one byte short", Bytes(good.begin(), good.begin() + 6 + 5 + 15)},
      {"frame one byte too long", [&] {
         // The encoder refuses a frame above the limit, so the oversized payload is made by adding
         // a byte to the largest one it accepts.
         Bytes b = encodePoolPayload("G4XYZ", 1, frameOf(kPoolFrameMax));
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decodePoolPayload(c.payload));
  }
}

TEST(PoolPayload, Callsigns) {
  for (const char* call : {"N0AAA", "G4XYZ-15", "W1X-1", "A", "ABCDEF-12"}) EXPECT_TRUE(isPoolCallsign(call)) << call;
  // The part before the hyphen has at most six characters, and a suffix runs from 1 to 15 without
  // a leading zero.
  for (const char* call : {"", "ABCDEFG", "N0AAA-", "N0AAA-16", "N0AAA-0", "N0AAA-05", "-1", "N0/AAA", "N0AAA-1-2",
                           "N0AAA-123", "<img>"})
    EXPECT_FALSE(isPoolCallsign(call)) << call;
}

}  // namespace
}  // namespace corvan::shared
