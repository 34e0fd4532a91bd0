// SPDX-License-Identifier: GPL-3.0-or-later
// The KISS receiver, the SMACK check, the transmit buffer and the KISS log.
#include <corvan/shared/crc16.h>

#include <random>

#include "core/command_ids.h"
#include "core/time_text.h"
#include "engine_fixture.h"
#include "link/kiss.h"

namespace corvan::engine::test {
namespace {

// Each test feeds raw port bytes through receive() and checks three outlets: the calls recorded in
// `hooks`, the KissState counters and indices, and the lines in `sink`.
class KissTest : public EngineTest {
 protected:
  // Start-up may send and log on its own, so its five seconds are run first and then the port
  // output and the sink are emptied. Without that, the exact comparisons in the tests would
  // include start-up traffic.
  void SetUp() override {
    startWith(baseIni("Test SMACK=0\n"));
    timers.advance(5000);
    port->take();
    sink.clear();
  }
  // A frame the dispatch hands to the link handler (the satellite's call to us).
  static Bytes linkFrame(const Bytes& payload) { return ax25Frame("G0ABC", "SAT1-11", 0xF0, payload); }
  // Frames given to the link handler, in order of arrival and without the KISS type byte. The list
  // grows over a whole test unless hooks.calls is cleared.
  std::vector<Bytes> delivered() const {
    std::vector<Bytes> out;
    for (const auto& c : hooks.calls)
      if (c.handler == "link") out.push_back(c.frame);
    return out;
  }
};

// Appends the CRC low byte first. The caller must already have put the type byte in front, since
// the checksum covers it, and must escape the result afterwards.
Bytes withSmackCrc(Bytes data) {
  const std::uint16_t crc = shared::crc16Arc(data);
  data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  return data;
}

struct RxCase {
  const char* what;
  Bytes input;
  std::vector<Bytes> frames;
  // Counts unescaped bytes. The header from linkFrame is 16 bytes long, so a delivered frame with
  // three payload bytes adds 19: its type byte is left out. A frame that is not delivered keeps
  // its type byte in the count, which makes the command echo 1 + 16 = 17.
  std::uint32_t counted;  // "T:" afterwards
};

TEST_F(KissTest, ReceiverFramesEscapesAndTypes) {
  const Bytes hdr = linkFrame({});
  const RxCase cases[] = {
      {"escaped FEND", cat({{0xC0, 0x00}, hdr, {0x41, 0xDB, 0xDC, 0x42, 0xC0}}), {cat({hdr, {0x41, 0xC0, 0x42}})}, 19},
      {"escaped FESC", cat({{0xC0, 0x00}, hdr, {0xDB, 0xDD, 0xC0}}), {cat({hdr, {0xDB}})}, 17},
      {"FESC then plain byte", cat({{0xC0, 0x00}, hdr, {0xDB, 0x41, 0xC0}}), {cat({hdr, {0x41}})}, 17},
      {"doubled FENDs", {0xC0, 0xC0}, {}, 0},
      {"type byte only", {0xC0, 0x00, 0xC0}, {}, 1},
      {"two frames", cat({kissFrame(cat({hdr, {1}})), kissFrame(cat({hdr, {2}}))}), {cat({hdr, {1}}), cat({hdr, {2}})}, 34},
      {"command echo (type byte counted too)", cat({{0xC0, 0x06}, hdr, {0xC0}}), {}, 17},
  };
  // One engine serves all the rows, so the calls and the counter are reset for each. The two
  // indices are not reset but checked: a row that left bytes in the buffer would spoil the next
  // one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hooks.calls.clear();
    engine->kiss.received = 0;
    receive(c.input);
    EXPECT_EQ(delivered(), c.frames);
    EXPECT_EQ(engine->kiss.received, c.counted);
    EXPECT_EQ(engine->kiss.rxWrite, 0u);
    EXPECT_EQ(engine->kiss.rxRead, 0u);
  }
  EXPECT_TRUE(sink.logs().empty());
}

TEST_F(KissTest, EachHandledFrameUpdatesTheTPane) {
  receive(kissFrame(linkFrame({0x41, 0x42})));
  EXPECT_EQ(sink.lastStatus(StatusPane::TncBytes), "T:18");
}

TEST_F(KissTest, DataFrameForAnotherPortIsReportedOthersDropSilently) {
  // The low half of a KISS type byte is the command and the high half the port, so 0x10 is data
  // for port 1 and gets an error line. The types 0x06 and 0x0F further down are commands other
  // than data and leave no line.
  receive(cat({{0xC0, 0x10}, linkFrame({}), {0xC0}}));
  EXPECT_TRUE(sink.logged("Error - Unknown KISS data type 10", kRed));
  sink.clear();
  receive(cat({{0xC0, 0x06, 0x01, 0xC0}, {0xC0, 0x0F, 0x01, 0xC0}}));
  EXPECT_TRUE(sink.logs().empty());
  EXPECT_TRUE(delivered().empty());
}

TEST_F(KissTest, FrameSplitAcrossReadsIsDeliveredOnceWhole) {
  const Bytes k = kissFrame(linkFrame({1, 2, 3}));
  // Ten bytes end inside the 16-byte header, so the receiver has to keep the unfinished frame
  // until the second read.
  receive(Bytes(k.begin(), k.begin() + 10));
  EXPECT_TRUE(delivered().empty());
  receive(Bytes(k.begin() + 10, k.end()));
  EXPECT_EQ(delivered(), std::vector<Bytes>{linkFrame({1, 2, 3})});
}

TEST_F(KissTest, SplitInsideAnEscape) {
  // The read ends on the escape byte itself. The receiver must remember it, or the 0xDC of the
  // next read would be taken as data instead of as an escaped 0xC0.
  receive(cat({{0xC0, 0x00}, linkFrame({}), {0xDB}}));
  receive({0xDC, 0xC0});
  EXPECT_EQ(delivered(), std::vector<Bytes>{cat({linkFrame({}), {0xC0}})});
}

TEST_F(KissTest, OversizedFrameIsDroppedAndTheRestWaitsForTheNextCall) {
  Bytes input(2043, 0x41);
  input.insert(input.begin(), {0xC0, 0x00});
  // 2042 data bytes + type byte fill the buffer exactly; the frame behind
  // follows at once in the same read.
  input.pop_back();
  const Bytes good = kissFrame(linkFrame({7}));
  input.insert(input.end(), good.begin(), good.end());
  // The call that drops the full buffer also stops there, so the good frame behind it has been
  // read from the port but not yet framed.
  receive(input);
  EXPECT_TRUE(delivered().empty());
  EXPECT_EQ(engine->kiss.rxWrite, 0u);
  // Nothing more arrives, yet the next notice or poll frames what was read.
  onReceiveNotice(*engine);
  EXPECT_EQ(delivered(), std::vector<Bytes>{linkFrame({7})});
}

TEST_F(KissTest, FramingDoesNotDependOnHowTheBytesAreSplit) {
  // Valid frames for the link handler, garbage, escapes and oversized runs.
  std::mt19937 rng(7);
  Bytes input;
  for (int i = 0; i < 300; ++i) {
    const int kind = static_cast<int>(rng() % 4);
    // Happens at i = 50, 150 and 250: three runs longer than the receive buffer.
    if (i % 100 == 50) {
      input.insert(input.end(), 2100, 0x41);
    } else if (kind == 0) {
      Bytes payload(rng() % 40);
      // About a quarter of the payload bytes are FEND or FESC, so that kissFrame has much to
      // escape.
      for (auto& b : payload) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? (rng() % 2 ? 0xC0 : 0xDB) : rng());
      const Bytes k = kissFrame(linkFrame(payload));
      input.insert(input.end(), k.begin(), k.end());
    } else {
      // These bytes go in unescaped, so a stray FEND can end or start a frame anywhere and a stray
      // FESC can stand before any byte.
      for (int n = static_cast<int>(rng() % 20); n > 0; --n)
        input.push_back(static_cast<std::uint8_t>(rng() % 3 == 0 ? (rng() % 2 ? 0xC0 : 0xDB) : rng()));
    }
  }
  // Builds a new engine for each pass, so no half frame, mode or count carries over. Reads are 1
  // to maxChunk bytes long, and the result pairs the delivered frames with the byte count, so a
  // difference in either one shows.
  auto run = [&](std::size_t maxChunk) {
    makeEngine(baseIni("Test SMACK=0\n"));
    startEngine(*engine, "SAT");
    timers.advance(5000);
    hooks.calls.clear();
    std::size_t pos = 0;
    std::mt19937 cut(3);
    while (pos < input.size()) {
      const std::size_t n = std::min(input.size() - pos, 1 + cut() % maxChunk);
      receive(Bytes(input.begin() + static_cast<std::ptrdiff_t>(pos), input.begin() + static_cast<std::ptrdiff_t>(pos + n)));
      pos += n;
    }
    // An oversized run leaves the rest for the next notice.
    for (int i = 0; i < 5; ++i) onReceiveNotice(*engine);
    return std::make_pair(delivered(), engine->kiss.received);
  };
  const auto whole = run(input.size());
  // Guards the comparisons below: passes that all delivered nothing would be equal too.
  EXPECT_GT(whole.first.size(), 20u);
  EXPECT_EQ(run(1), whole);
  EXPECT_EQ(run(7), whole);
  EXPECT_EQ(run(300), whole);
}

TEST_F(KissTest, PortIsReadInBulkNotPerByte) {
  Bytes input;
  for (int i = 0; i < 50; ++i) {
    auto k = kissFrame(linkFrame({static_cast<std::uint8_t>(i)}));
    input.insert(input.end(), k.begin(), k.end());
  }
  // The port double counts its read calls. Fifty frames within two reads rule out fetching byte by
  // byte or frame by frame.
  port->reads = 0;
  receive(input);
  EXPECT_EQ(delivered().size(), 50u);
  EXPECT_LE(port->reads, 2);
}

TEST_F(KissTest, SmackFramesAreCheckedCountedAndSwitchTheModeOnce) {
  const Bytes data = cat({{0x80}, linkFrame({0x41, 0x42})});
  Bytes good = withSmackCrc(data);
  Bytes bad = good;
  // Index 0 is the type byte, so index 16 is the last header byte. The CRC stays as it was and no
  // longer fits.
  bad[16] ^= 0x01;

  engine->kiss.received = 0;
  // The type byte is part of the CRC, so the bytes go out as they are.
  auto raw = [](const Bytes& b) {
    Bytes out{0xC0};
    for (auto x : b) {
      if (x == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
      else if (x == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
      else out.push_back(x);
    }
    out.push_back(0xC0);
    return out;
  };
  receive(raw(good));
  EXPECT_EQ(delivered(), std::vector<Bytes>{linkFrame({0x41, 0x42})});
  EXPECT_TRUE(engine->serial.smackMode);
  EXPECT_EQ(engine->kiss.received, 18u);
  receive(raw(bad));
  EXPECT_EQ(delivered().size(), 1u);
  EXPECT_EQ(engine->kiss.badSmackFrames, 1u);
  // A rejected frame is counted like a good one: 16 header and 2 payload bytes each, without type
  // byte or CRC, so 18 becomes 36.
  EXPECT_EQ(engine->kiss.received, 36u);
  const auto logs = sink.logs();
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "TNC set for SMACK mode"), 1);
}

TEST_F(KissTest, RejectedSmackFrameAlsoSwitchesTheMode) {
  Bytes bad = withSmackCrc(cat({{0x80}, linkFrame({})}));
  // Damages only the CRC's high byte. The type byte alone announces SMACK, so the mode changes
  // even though the frame is refused.
  bad.back() ^= 0x40;
  Bytes k{0xC0};
  k.insert(k.end(), bad.begin(), bad.end());
  k.push_back(0xC0);
  receive(k);
  EXPECT_TRUE(engine->serial.smackMode);
  EXPECT_TRUE(sink.logged("TNC set for SMACK mode", kBlack));
  EXPECT_EQ(engine->kiss.badSmackFrames, 1u);
}

TEST_F(KissTest, ReadReceivedCopiesAdvancesAndEmptiesAtTheEnd) {
  KissState& k = engine->kiss;
  k.rx[0] = 1, k.rx[1] = 2, k.rx[2] = 3;
  k.rxWrite = 3;
  std::uint8_t out[4] = {};
  // A null target or a zero length copies nothing and leaves the read position alone.
  EXPECT_EQ(readReceived(*engine, nullptr, 2), 0u);
  EXPECT_EQ(readReceived(*engine, out, 0), 0u);
  EXPECT_EQ(readReceived(*engine, out, 2), 2u);
  EXPECT_EQ(k.rxRead, 2u);
  // Asks for four bytes with one left and gets one. Taking the last byte sets both indices back to
  // zero, so the buffer fills from its start again.
  EXPECT_EQ(readReceived(*engine, out + 2, 4), 1u);
  EXPECT_EQ(Bytes(out, out + 3), Bytes({1, 2, 3}));
  EXPECT_EQ(k.rxRead, 0u);
  EXPECT_EQ(k.rxWrite, 0u);
}

TEST_F(KissTest, PrependAndAppendKeepToTheBuffer) {
  // After a reset the data position is 512 bytes into a 2048-byte buffer: 512 bytes of room in
  // front and 1536 behind. A block that does not fit is refused whole with -1, which is why the
  // exact fits still succeed after the refusals.
  resetTransmitBuffer(*engine);
  const Bytes big(513, 0);
  EXPECT_EQ(txPrepend(*engine, big), -1);
  EXPECT_EQ(txPrepend(*engine, Bytes(512, 1)), 512);
  EXPECT_EQ(txPrepend(*engine, Bytes(1, 1)), -1);
  EXPECT_EQ(txAppend(*engine, Bytes(1537, 2)), -1);
  EXPECT_EQ(txAppend(*engine, Bytes(1536, 2)), 1536);
  EXPECT_EQ(txAppend(*engine, Bytes(1, 2)), -1);
  EXPECT_EQ(engine->kiss.txStart, 0u);
  EXPECT_EQ(engine->kiss.txEnd, 2048u);
}

TEST_F(KissTest, SendFrameEscapesPlainKiss) {
  resetTransmitBuffer(*engine);
  txAppend(*engine, Bytes{0xDB, 0xC0});
  EXPECT_EQ(sendFrame(*engine), 1);
  EXPECT_EQ(port->take(), Bytes({0xC0, 0x00, 0xDB, 0xDD, 0xDB, 0xDC, 0xC0}));
  // A sent frame leaves the transmit buffer empty.
  EXPECT_EQ(engine->kiss.txStart, engine->kiss.txEnd);
  EXPECT_EQ(engine->core.lastActivity, static_cast<std::int32_t>(engine->now()));
}

TEST_F(KissTest, SendFrameInSmackModeAddsTypeAndCrcAndEscapesThem) {
  // Find data whose CRC holds a FEND byte, so that the CRC escape shows.
  Bytes data;
  for (int v = 0; v < 65536; ++v) {
    Bytes d = {0x80, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    const std::uint16_t crc = shared::crc16Arc(d);
    if ((crc & 0xFF) == 0xC0) {
      // The 0x80 is left out because sendFrame puts the type byte in front itself.
      data = {d[1], d[2]};
      break;
    }
  }
  ASSERT_FALSE(data.empty());
  engine->serial.smackMode = true;
  resetTransmitBuffer(*engine);
  txAppend(*engine, data);
  ASSERT_EQ(sendFrame(*engine), 1);
  const Bytes sent = port->take();
  // The CRC is taken over the unescaped bytes including the type byte; escaping comes after it and
  // covers the data and both CRC bytes.
  const std::uint16_t crc = shared::crc16Arc(cat({{0x80}, data}));
  Bytes expect{0xC0, 0x80};
  for (auto b : cat({data, {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)}})) {
    if (b == 0xC0) expect.insert(expect.end(), {0xDB, 0xDC});
    else if (b == 0xDB) expect.insert(expect.end(), {0xDB, 0xDD});
    else expect.push_back(b);
  }
  expect.push_back(0xC0);
  EXPECT_EQ(sent, expect);
}

TEST_F(KissTest, SendFrameRefusesWhenTheTransmitQueueIsTooFull) {
  struct Case {
    std::size_t queued;
    int result;
  } cases[] = {{1763, 1}, {1764, 0}, {1800, 0}};
  // For this three-byte frame 1763 queued bytes is the last accepted level and 1764 the first
  // refused. A refusal writes nothing to the port, not even part of a frame.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queued);
    sink.clear();
    port->outputQueued = c.queued;
    resetTransmitBuffer(*engine);
    txAppend(*engine, Bytes{1, 2, 3});
    EXPECT_EQ(sendFrame(*engine), c.result);
    EXPECT_EQ(port->take().empty(), c.result == 0);
    EXPECT_EQ(sink.logged("TX Buffer error. Increase the TX buffer size.", kRed), c.result == 0);
  }
}

TEST_F(KissTest, LogKissCommandWritesTheRawBytesToAnHourlyFile) {
  // 1000005000 s: 2001-09-09 01:46 UTC.
  const std::string name = logFileName(engine->now(), "KSS", true);
  EXPECT_EQ(name, "01090901.KSS");
  // The 0xC0 in the payload shows that the log keeps the bytes as received, with FENDs and escapes
  // still in place.
  const Bytes first = kissFrame(linkFrame({0xC0}));
  const Bytes second = kissFrame(linkFrame({0x01, 0x02}));

  // The same command switches the log on and off, and the menu check follows it each time.
  onCommand(*engine, command_id::kLogKiss);
  EXPECT_EQ(host.checks.back(), std::make_pair(command_id::kLogKiss, true));
  receive(first);
  // On the disk while the log is still open: a crash now keeps it.
  EXPECT_EQ(ScratchDir::read(dir.sat() / name), std::string(first.begin(), first.end()));
  onCommand(*engine, command_id::kLogKiss);
  EXPECT_EQ(host.checks.back(), std::make_pair(command_id::kLogKiss, false));
  EXPECT_EQ(engine->kiss.log, nullptr);

  // Switched on again within the hour, the log goes on behind what it held.
  onCommand(*engine, command_id::kLogKiss);
  receive(second);
  onCommand(*engine, command_id::kLogKiss);
  const Bytes both = cat({first, second});
  EXPECT_EQ(ScratchDir::read(dir.sat() / name), std::string(both.begin(), both.end()));
}

}  // namespace
}  // namespace corvan::engine::test
