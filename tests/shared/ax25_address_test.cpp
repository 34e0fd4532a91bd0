// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/ax25_address.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
using namespace corvan::shared;

// value() throws on text that does not encode, so a mistyped call fails the test at once.
Ax25Address addr(const char* text) { return encodeAddress(text).value(); }

// Characters are upper-cased and shifted left one bit, and short calls are padded with shifted
// blanks, 0x40. The last byte is 0x60 plus twice the SSID: 11 gives 0x60 + 0x16 = 0x76.
TEST(Ax25Address, EncodesCallAndSsid) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 7> bytes;
  };
  const Case cases[] = {
      {"QST-1", {'Q' << 1, 'S' << 1, 'T' << 1, 0x40, 0x40, 0x40, 0x62}},
      {"n0call-11", {'N' << 1, '0' << 1, 'C' << 1, 'A' << 1, 'L' << 1, 'L' << 1, 0x76}},
      {"PBLIST", {'P' << 1, 'B' << 1, 'L' << 1, 'I' << 1, 'S' << 1, 'T' << 1, 0x60}},
      {"A-15", {'A' << 1, 0x40, 0x40, 0x40, 0x40, 0x40, 0x7E}},
      {"A-0", {'A' << 1, 0x40, 0x40, 0x40, 0x40, 0x40, 0x60}},
  };
  for (const auto& c : cases) {
    auto a = encodeAddress(c.text);
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->bytes, c.bytes) << c.text;
  }
}

TEST(Ax25Address, RejectsMalformedText) {
  for (const char* text : {"", "-1", "TOOLONG", "TOOLONG-1", "N0CALL-16", "N0CALL-", "N0CALL-1X", "N0CALL-+1",
                           "N0CALL--1", "N0 CAL", "N0CALL-001", "\x80\x81"}) {
    EXPECT_FALSE(encodeAddress(text)) << text;
    // The two-argument form must leave its target alone on failure, so it starts with a known call
    // that has to survive.
    Ax25Address out = addr("KEEP");
    EXPECT_EQ(encodeAddress(text, out), -1) << text;
    EXPECT_EQ(addressText(out), "KEEP");
  }
  Ax25Address out;
  EXPECT_EQ(encodeAddress("N0CALL-2", out), 0);
  EXPECT_EQ(addressText(out), "N0CALL-2");
}

TEST(Ax25Address, TextForm) {
  struct Case {
    const char* in;
    const char* text;
  } cases[] = {{"QST-1", "QST-1"}, {"n0call-11", "N0CALL-11"}, {"TLM", "TLM"}, {"X-0", "X"}};
  for (const auto& c : cases) EXPECT_EQ(addressText(addr(c.in)), c.text);

  // Bits outside the SSID (command/response, end of address) do not show.
  Ax25Address a = addr("AB-3");
  // AB-3 ends in 0x66, which becomes 0xE7 here; bits 1 to 4 still hold 3.
  a.bytes[6] |= 0x81;
  EXPECT_EQ(addressText(a), "AB-3");
  // An embedded blank ends the callsign.
  Ax25Address b = addr("ABCDEF");
  // Only the third character is blanked; D, E and F are still in the bytes but must not reach the
  // text.
  b.bytes[2] = 0x40;
  EXPECT_EQ(addressText(b), "AB");
}

// Equality takes in the callsign and the SSID bits and nothing else, while sameCall leaves out the
// SSID too.
TEST(Ax25Address, EqualAndSameCall) {
  Ax25Address a = addr("PACSAT-11");
  Ax25Address flagged = a;
  flagged.bytes[6] |= 0x81;  // C bit and end-of-address bit
  // The last byte goes from 0x76 to 0xF7 and then to 0x97, whose SSID bits still say 11.
  flagged.bytes[6] &= static_cast<std::uint8_t>(~0x60);  // reserved bits cleared
  EXPECT_TRUE(addressEqual(a, flagged));
  EXPECT_TRUE(sameCall(a, flagged));
  EXPECT_FALSE(addressEqual(a, addr("PACSAT-12")));
  EXPECT_TRUE(sameCall(a, addr("PACSAT-12")));
  EXPECT_FALSE(sameCall(a, addr("PACSAX-11")));
  EXPECT_FALSE(addressEqual(addr("TLM"), addr("TLM-3")));
}

// The C bit is the top bit of each SSID byte. SSID 12 gives 0x78 on the destination, or 0xF8 for a
// command; the source also carries the end bit, so 0x60 becomes 0x61, or 0xE1 for a response.
TEST(Ax25Address, CommandResponseBits) {
  Ax25Address dst = addr("PACSAT-12");
  Ax25Address src = addr("N0CALL");
  dst.bytes[6] |= 0x01;  // a stale end bit on the destination must be cleared
  struct Case {
    CommandResponse marking;
    std::uint8_t dstSsid, srcSsid;
  } cases[] = {
      {CommandResponse::Command, 0xF8, 0x61},
      {CommandResponse::Response, 0x78, 0xE1},
      {CommandResponse::Neither, 0x78, 0x61},
  };
  for (const auto& c : cases) {
    auto field = buildAddressField(dst, src, c.marking);
    EXPECT_EQ(field[6], c.dstSsid);
    EXPECT_EQ(field[13], c.srcSsid);
    // Reading the built field back must give the same marking, with the source starting at byte 7.
    auto d = readAddress(field).value();
    auto s = readAddress(std::span(field).subspan(7)).value();
    EXPECT_EQ(classifyAddressField(d, s), c.marking);
  }
  // Both bits set is neither, as with both clear.
  Ax25Address d = dst, s = src;
  d.bytes[6] |= 0x80;
  s.bytes[6] |= 0x80;
  EXPECT_EQ(classifyAddressField(d, s), CommandResponse::Neither);
}

// Six bytes are refused even though a callsign would fit, because the SSID byte is missing. In the
// full address 0x64 is 0x60 plus twice 2.
TEST(Ax25Address, ReadNeedsSevenBytes) {
  std::array<std::uint8_t, 6> shortField{};
  EXPECT_FALSE(readAddress(shortField));
  std::array<std::uint8_t, 7> full{0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x64};
  EXPECT_EQ(addressText(readAddress(full).value()), "N0CALL-2");
}

TEST(Ax25Address, FixedAddresses) {
  EXPECT_EQ(addressText(fixed_address::qst1()), "QST-1");
  EXPECT_EQ(addressText(fixed_address::kepset()), "KEPSET");
  EXPECT_EQ(addressText(fixed_address::bbstat()), "BBSTAT");
}

}  // namespace
