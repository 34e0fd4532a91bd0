// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <corvan/satsim/kiss.h>
#include <corvan/satsim/simulator.h>
#include <corvan/shared/crc16.h>

using corvan::satsim::appendKissFrame;
using corvan::satsim::KissDecoder;
using Bytes = std::vector<std::uint8_t>;

// Checks KISS framing in both directions and its SMACK form, which adds a CRC. The encoders append
// to a buffer; the decoder takes the stream in pieces of any size, keeps its state between calls
// and passes each good frame to a callback. The last test also feeds a SMACK frame to a simulator
// and watches its output change from one form to the other.
TEST(SatsimKiss, EncoderEscapesFendAndFesc) {
  Bytes out;
  appendKissFrame(Bytes{0xDB, 0xC0, 0x41}, out);
  EXPECT_EQ(out, (Bytes{0xC0, 0x00, 0xDB, 0xDD, 0xDB, 0xDC, 0x41, 0xC0}));
}

TEST(SatsimKiss, DecoderDeliversDataFramesOnly) {
  // The CRC covers the type byte 0x80 as well as the data, and follows them low byte first.
  Bytes smack{0x80, 0x41, 0x42};
  const auto crc = corvan::shared::crc16Arc(smack);
  smack.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  smack.push_back(static_cast<std::uint8_t>(crc >> 8));
  Bytes badSmack = smack;
  // One data bit changes while the old CRC stays, so the frame no longer matches it.
  badSmack[1] ^= 0x01;

  struct Case {
    const char* what;
    Bytes input;
    std::vector<Bytes> frames;
  };
  std::vector<Case> cases = {
      {"escapes undone", {0xC0, 0x00, 0x41, 0xDB, 0xDC, 0x42, 0xDB, 0xDD, 0xC0}, {{0x41, 0xC0, 0x42, 0xDB}}},
      {"set-up text before the first FEND is not a frame", {'K', 'I', 'S', 'S', '\r', 0xC0, 0x00, 0x01, 0xC0},
       {{0x01}}},
      {"doubled FENDs and command frames give nothing", {0xC0, 0xC0, 0x05, 0x01, 0xC0, 0xC0, 0xFF, 0xC0}, {}},
      {"back-to-back frames share a FEND", {0xC0, 0x00, 0x01, 0xC0, 0x00, 0x02, 0xC0}, {{0x01}, {0x02}}},
      {"good SMACK frame without type and CRC", {}, {{0x41, 0x42}}},
      {"bad SMACK frame dropped", {}, {}},
  };
  // Rows 4 and 5 get their input here because it contains the computed CRC; a row added above them
  // would shift these indices. The bytes go in without escaping, which works only while none of
  // them is 0xC0 or 0xDB.
  cases[4].input = Bytes{0xC0};
  cases[4].input.insert(cases[4].input.end(), smack.begin(), smack.end());
  cases[4].input.push_back(0xC0);
  cases[5].input = Bytes{0xC0};
  cases[5].input.insert(cases[5].input.end(), badSmack.begin(), badSmack.end());
  cases[5].input.push_back(0xC0);

  for (const auto& c : cases) {
    std::vector<Bytes> got;
    KissDecoder d([&](std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
    // Byte by byte: frames must survive any split of the stream.
    for (auto b : c.input) d.feed(std::span(&b, 1));
    EXPECT_EQ(got, c.frames) << c.what;
  }
}

TEST(SatsimKiss, OversizedFrameIsDroppedAndTheNextOneSurvives) {
  std::vector<Bytes> got;
  KissDecoder d([&](std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
  Bytes in{0xC0, 0x00};
  in.insert(in.end(), KissDecoder::kMaxFrame + 10, 0x55);
  // The first FEND ends the oversized frame and also opens the next, so the decoder must be back
  // in step at once.
  in.insert(in.end(), {0xC0, 0x00, 0x07, 0xC0});
  d.feed(in);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Bytes{0x07});
  EXPECT_EQ(d.badFrames(), 1u);
}

TEST(SatsimKiss, SmackFramesRoundTripAndTheSimulatorAnswersInKind) {
  // FEND and FESC inside the data make the frame pass through escaping as well as the CRC.
  const Bytes frame{0x01, 0xC0, 0xDB, 0x02};
  Bytes wire;
  corvan::satsim::appendSmackFrame(frame, wire);
  std::vector<Bytes> got;
  KissDecoder d([&](std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
  d.feed(wire);
  EXPECT_EQ(got, std::vector<Bytes>{frame});
  EXPECT_TRUE(d.smackSeen());

  // The simulator, like a SMACK TNC, sends plain KISS until it hears SMACK.
  Bytes out;
  corvan::satsim::SimConfig config;
  config.unixStart = 1700000000;
  corvan::satsim::Simulator sim(config, corvan::satsim::FileStore{},
                                [&](std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); },
                                nullptr);
  sim.advance(100);
  // Byte 0 is the opening FEND and byte 1 the type: 0x00 for plain KISS, 0x80 for SMACK.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[1], 0x00);
  Bytes smackTest;
  corvan::satsim::appendSmackFrame(Bytes{'<', 'S', 'M', 'A', 'C', 'K', '>'}, smackTest);
  sim.receive(smackTest, 200);
  // Drops the plain frames sent earlier, so that what follows was all sent after SMACK was heard.
  out.clear();
  sim.advance(20000);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[1], 0x80);
  KissDecoder check([&](std::span<const std::uint8_t>) {});
  check.feed(out);
  EXPECT_EQ(check.badFrames(), 0u) << "every SMACK frame carries a good CRC";
}
