// SPDX-License-Identifier: GPL-3.0-or-later
// The pool inside the engine: which frames heard from the air go out, and
// which frames from other stations go into reception, once, within the cap.
#include <corvan/shared/crc16.h>

#include "engine_fixture.h"
#include "link/pool.h"

namespace corvan::engine::test {
namespace {

// Drives the engine inside the test process, with no broker. Frames enter either as KISS data from
// the radio port or through takePooledFrame as if relayed by another station; the results are read
// from the recording outlet, the reception hooks, the sink and the pool's counters. The fixture
// starts a session, attaches the outlet and then clears what the start produced, so a test sees
// only the effects of its own frames. The helpers build frames with a correct CRC, and tests spoil
// one part at a time.
struct Published {
  Bytes frame;
  std::uint32_t heardUtc;
};

class RecordingOutlet final : public PoolOutlet {
 public:
  std::vector<Published> frames;
  void publish(std::span<const std::uint8_t> f, std::uint32_t heardUtc) override {
    // Copied, because a span does not own its bytes and the tests look at them after the call has
    // returned.
    frames.push_back({Bytes(f.begin(), f.end()), heardUtc});
  }
};

Bytes withXmodemCrc(Bytes data) {
  // Computed before the two bytes are added, so it covers the data only; the high byte goes first.
  const std::uint16_t crc = shared::crc16Xmodem(data);
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return data;
}

// A file broadcast of SAT (broadcast SAT1-11) whose body differs by `n`.
Bytes fileFrame(std::uint32_t n, const char* source = "SAT1-11") {
  Bytes body{0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The number is laid down low byte first, so 258 becomes 02 01 00 00. Different numbers give
  // different frames, which the duplicate tests rely on.
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  return ax25Frame("QST-1", source, 0xBB, withXmodemCrc(body));
}

class PoolTest : public EngineTest {
 protected:
  void SetUp() override { start(""); }
  // SetUp has already called this once; a test that wants other keys calls it again. Without keys
  // the [Network] section is left out, so the defaults apply.
  void start(const std::string& network) {
    startWith(baseIni("Test SMACK=0\n", "", network.empty() ? "" : "[Network]\n" + network));
    // Lets five seconds of start-up timers run before the port, sink and hooks are emptied, so
    // that their output is not taken for the test's.
    timers.advance(5000);
    // Set again after each start, or published frames would not be recorded. The engine gets only
    // a pointer; the outlet belongs to the fixture.
    engine->pool.outlet = &outlet;
    port->take();
    sink.clear();
    hooks.calls.clear();
  }
  // Wraps the frame in KISS, as the TNC delivers it. take() below goes past the port and hands
  // over the bare frame with its relay.
  void hear(const Bytes& frame) { receive(kissFrame(frame)); }
  PoolIntake take(const Bytes& frame, std::string_view via = "N0AAA-7") {
    return takePooledFrame(*engine, frame, via, 1234);
  }

  RecordingOutlet outlet;
};

TEST_F(PoolTest, OnlyWholeDirectoryAndFileBroadcastsFromTheAirArePublished) {
  const Bytes good = withXmodemCrc({1, 2, 3, 4});
  Bytes corrupt = good;
  // Changes one bit of the data and leaves the CRC as it was.
  corrupt[1] ^= 0x40;
  struct Case {
    const char* what;
    Bytes frame;
    bool published;
  };
  // The first two rows carry the same data under different PIDs and both must go out, so equal
  // data alone does not make a repeat.
  const Case cases[] = {
      {"file broadcast", ax25Frame("QST-1", "SAT1-11", 0xBB, good), true},
      {"directory broadcast", ax25Frame("QST-1", "SAT1-11", 0xBD, good), true},
      {"other PID to QST-1", ax25Frame("QST-1", "SAT1-11", 0xF0, good), false},
      {"bad CRC", ax25Frame("QST-1", "SAT1-11", 0xBB, corrupt), false},
      {"queue list", ax25Frame("PBLIST", "SAT1-11", 0xF0, bytesOf("PB: Empty.")), false},
      {"status", ax25Frame("STATUS", "SAT1-12", 0xF0, bytesOf("B: 1234")), false},
      {"connected mode", ax25Frame("G0ABC", "SAT1-12", 0xF0, good, 0x00), false},
      {"another satellite", ax25Frame("QST-1", "OTHER-11", 0xBB, good), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    outlet.frames.clear();
    hear(c.frame);
    ASSERT_EQ(outlet.frames.size(), c.published ? 1u : 0u);
    if (c.published) {
      EXPECT_EQ(outlet.frames[0].frame, c.frame);
      EXPECT_EQ(outlet.frames[0].heardUtc, engine->now());
    }
  }
  // The satellite sending a frame again: reception hears it, the others have it.
  outlet.frames.clear();
  hooks.calls.clear();
  // The same bytes as the first row of the table.
  hear(ax25Frame("QST-1", "SAT1-11", 0xBB, good));
  EXPECT_TRUE(outlet.frames.empty());
  EXPECT_EQ(hooks.handlers(), std::vector<std::string>{"file"});
}

TEST_F(PoolTest, ShareOffPublishesNothing) {
  start("Share=0\n");
  hear(fileFrame(1));
  EXPECT_TRUE(outlet.frames.empty());
  // Share governs only what goes out; reception still gets the frame.
  EXPECT_EQ(hooks.handlers(), std::vector<std::string>{"file"});
}

TEST_F(PoolTest, APooledFrameGoesToReceptionWithItsRelayAndIsNeverPublished) {
  // Noted beforehand to show that a pooled frame leaves the marks of the station's own hearing
  // untouched.
  const std::int32_t lastHeard = engine->core.lastFrameHeard;
  const std::uint32_t passStart = engine->ax25.passStart;
  hooks.calls.clear();
  EXPECT_EQ(take(fileFrame(7)), PoolIntake::Taken);
  ASSERT_EQ(hooks.handlers(), std::vector<std::string>{"file"});
  EXPECT_EQ(hooks.calls[0].frame, fileFrame(7));
  EXPECT_TRUE(engine->pool.via.empty()) << "the relay is noted only while its frame is handled";
  EXPECT_TRUE(outlet.frames.empty());
  EXPECT_EQ(engine->pool.taken, 1u);
  // Nothing of the station's own pass, and nothing to the TNC.
  EXPECT_EQ(engine->core.lastFrameHeard, lastHeard);
  EXPECT_EQ(engine->ax25.passStart, passStart);
  EXPECT_TRUE(port->all().empty());
}

TEST_F(PoolTest, PrintHeadersShowsTheRelay) {
  start("");
  // Set after start(), which would otherwise begin again from the ini.
  engine->settings.printHeaders = true;
  take(fileFrame(3));
  EXPECT_EQ(sink.monitors(), std::vector<std::string>{"[SAT1-11 to QST-1] PID 0xBB via N0AAA-7"});
}

TEST_F(PoolTest, FramesThatAreNotABroadcastOfThisSatelliteAreDroppedAndCounted) {
  const Bytes good = withXmodemCrc({9, 9, 9});
  Bytes corrupt = fileFrame(1);
  corrupt.back() ^= 1;
  // Ten bytes end inside the source address: AX.25 uses seven for each address, fourteen for the
  // two.
  const Bytes cut(corrupt.begin(), corrupt.begin() + 10);
  struct Case {
    const char* what;
    Bytes frame;
    const char* via;
  };
  const Case cases[] = {
      {"another satellite", fileFrame(1, "OTHER-11"), "N0AAA"},
      {"the BBS address", fileFrame(1, "SAT1-12"), "N0AAA"},
      {"not to QST-1", ax25Frame("QST", "SAT1-11", 0xBB, good), "N0AAA"},
      {"queue list", ax25Frame("PBLIST", "SAT1-11", 0xF0, good), "N0AAA"},
      {"PID 0xF0", ax25Frame("QST-1", "SAT1-11", 0xF0, good), "N0AAA"},
      {"not a UI frame", ax25Frame("QST-1", "SAT1-11", 0xBB, good, 0x00), "N0AAA"},
      {"bad CRC", corrupt, "N0AAA"},
      {"nothing behind the PID", ax25Frame("QST-1", "SAT1-11", 0xBB, {}), "N0AAA"},
      {"too long", ax25Frame("QST-1", "SAT1-11", 0xBB, withXmodemCrc(Bytes(510, 1))), "N0AAA"},
      {"address field cut", cut, "N0AAA"},
      {"relay not a callsign", fileFrame(1), "<b>x</b>"},
      {"relay empty", fileFrame(1), ""},
  };
  std::uint32_t dropped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(take(c.frame, c.via), PoolIntake::Malformed);
    // Exactly one more per case, so a frame is neither missed nor counted twice.
    EXPECT_EQ(engine->pool.dropped, ++dropped);
  }
  EXPECT_TRUE(hooks.calls.empty());
  // Dropped frames are counted but not logged, so junk from the broker cannot fill the log.
  EXPECT_TRUE(sink.logs().empty());
}

TEST_F(PoolTest, AFrameIsFedOnceWhetherHeardFromTheAirOrThePool) {
  // Hearing a frame from the air also puts it in the memory that pooled frames are checked
  // against.
  hear(fileFrame(1));
  EXPECT_EQ(take(fileFrame(1)), PoolIntake::Duplicate);
  EXPECT_EQ(take(fileFrame(2)), PoolIntake::Taken);
  // The relay plays no part in the comparison: the same frame through another station is still a
  // duplicate.
  EXPECT_EQ(take(fileFrame(2), "N0BBB"), PoolIntake::Duplicate);
  EXPECT_EQ(engine->pool.duplicates, 2u);
  // The station's own echo is neither fed nor counted as foreign.
  EXPECT_EQ(take(fileFrame(3), "G0ABC"), PoolIntake::OwnEcho);
  // The air copy of a frame the pool brought still reaches reception: the
  // station's own reception never waits on the broker.
  hooks.calls.clear();
  hear(fileFrame(2));
  EXPECT_EQ(hooks.handlers(), std::vector<std::string>{"file"});
  // A new session starts the memory over.
  resetPoolPass(*engine);
  EXPECT_EQ(take(fileFrame(1)), PoolIntake::Taken);
}

TEST_F(PoolTest, TheDuplicateMemoryIsBounded) {
  // A rate far above the number of frames, since the clock stands still in the loop and the cap
  // would otherwise answer first.
  start("Listen Rate=1000000\n");
  for (std::uint32_t n = 0; n < kPoolSeenMax + 100; ++n) ASSERT_EQ(take(fileFrame(n)), PoolIntake::Taken);
  // The set and the order list must shrink together, or the memory would forget the wrong frame or
  // keep growing.
  EXPECT_EQ(engine->pool.seen.size(), kPoolSeenMax);
  EXPECT_EQ(engine->pool.seenOrder.size(), kPoolSeenMax);
  EXPECT_EQ(take(fileFrame(kPoolSeenMax + 99)), PoolIntake::Duplicate);
  EXPECT_EQ(take(fileFrame(0)), PoolIntake::Taken) << "the oldest is forgotten first";
}

TEST_F(PoolTest, TheRateTakenIsCappedPerSecond) {
  start("Listen Rate=3\n");
  // The clock does not move between these calls, so they fall within the same second.
  for (std::uint32_t n = 0; n < 3; ++n) EXPECT_EQ(take(fileFrame(n)), PoolIntake::Taken);
  EXPECT_EQ(take(fileFrame(3)), PoolIntake::OverRate);
  EXPECT_EQ(take(fileFrame(4)), PoolIntake::OverRate);
  EXPECT_EQ(engine->pool.overRate, 2u);
  timers.advance(1000);
  EXPECT_EQ(take(fileFrame(3)), PoolIntake::Taken) << "a frame over the cap is not remembered as heard";
}

TEST_F(PoolTest, ListenOffOrNoSatelliteTakesNothing) {
  start("Listen=0\n");
  EXPECT_EQ(take(fileFrame(1)), PoolIntake::NotListening);
  start("");
  // Closed by hand after a normal start, so that the missing session is the only reason to refuse.
  engine->core.sessionOpen = false;
  EXPECT_EQ(take(fileFrame(1)), PoolIntake::NotListening);
  EXPECT_TRUE(hooks.calls.empty());
  // Not listening is no fault of the frame, so it must not show up as dropped.
  EXPECT_EQ(engine->pool.dropped, 0u);
}

TEST_F(PoolTest, TheSummaryNamesTheLinkAndTheCounts) {
  // One frame for each outcome: taken, then the same again as a duplicate, then another
  // satellite's as dropped.
  take(fileFrame(1));
  take(fileFrame(1));
  take(fileFrame(1, "OTHER-11"));
  // Set by hand, as no link runs here; it supplies the word after "Network" in the summary.
  engine->pool.link = PoolLink::Retrying;
  EXPECT_EQ(poolSummary(*engine),
            "Network retrying: 0 published, 1 taken, 1 duplicates, 1 dropped, 0 over the rate cap");
}

}  // namespace
}  // namespace corvan::engine::test
