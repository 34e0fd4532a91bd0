// SPDX-License-Identifier: GPL-3.0-or-later
// Routing of AX.25 frames by address, the broadcast intake, the satellite's
// status and efficiency, telemetry and the clock, keps and other stations.
#include <corvan/shared/crc16.h>

#include "core/command_ids.h"
#include "core/time_text.h"
#include "engine_fixture.h"
#include "link/ax25_dispatch.h"

namespace corvan::engine::test {
namespace {

// The satellite of baseIni(): broadcast SAT1-11, BBS SAT1-12.
class DispatchTest : public EngineTest {
 protected:
  void SetUp() override { start(""); }
  // Runs again inside a test that needs other keys in the satellite section. Five seconds pass
  // first, then the port, sink and hook records are emptied, so a test sees just what its own
  // frames cause. Without the port->take() the start-up output would mix with the bytes that the
  // full-duplex test compares exactly.
  void start(const std::string& satelliteKeys) {
    startWith(baseIni("Test SMACK=0\n", satelliteKeys));
    timers.advance(5000);
    port->take();
    sink.clear();
    hooks.calls.clear();
  }
  // Frames enter as KISS from the port side, so each test passes through unframing as well as
  // routing.
  void hear(const Bytes& frame) { receive(kissFrame(frame)); }
};

// The CRC goes on high byte first, the order in which a CRC-16/XMODEM run over data and checksum
// together ends at zero. The result is two bytes longer than the input, which the size limits and
// byte totals below count on.
Bytes withXmodemCrc(Bytes data) {
  const std::uint16_t crc = shared::crc16Xmodem(data);
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  return data;
}

struct RouteCase {
  const char* source;
  const char* destination;
  std::uint8_t pid;
  const char* handler;  // "" = none of the recording hooks
};

// Pairs of rows differ in one SSID or PID to pin down which rules compare the full address and
// which just the call. Rows that miss a special rule fall through to "link" if the source has the
// satellite's call; a foreign source reaches no hook after a single frame.
TEST_F(DispatchTest, FramesGoToTheHandlerTheirAddressesName) {
  // A valid checksum on every row keeps the broadcast rows from being dropped by the CRC check, so
  // the address and PID alone decide the result.
  const Bytes good = withXmodemCrc({1, 2, 3, 4});
  const RouteCase cases[] = {
      {"SAT1-11", "QST-1", 0xBB, "file"},
      {"SAT1-11", "QST-1", 0xBD, "directory"},
      {"SAT1-11", "QST-1", 0xF0, ""},          // other PIDs: counted, not handed on
      {"SAT1-11", "PBLIST", 0xF0, "queue"},
      {"SAT1-11", "PBFULL", 0xF0, "queueState"},
      {"SAT1-11", "PBSHUT", 0xF0, "queueState"},
      {"SAT1-11", "PBWAIT", 0xF0, "queueState"},
      {"SAT1-12", "TLM", 0xF0, "telemetry"},
      {"SAT1-3", "TLM", 0xF0, "telemetry"},    // BBS call, any SSID
      {"SAT1-12", "TLM-3", 0xF0, "link"},      // TLM must be equal, so on to the call rule
      {"SAT1-12", "KEPSET", 0xF0, "keps"},
      {"SAT1-12", "KEPSET-1", 0xF0, "link"},
      {"SAT1-12", "BBSTAT", 0xF0, "bbsStatus"},
      {"SAT1-3", "BBSTAT", 0xF0, "link"},      // BBSTAT wants the BBS address itself
      {"SAT1-11", "G0ABC", 0xF0, "link"},
      {"SAT1", "G0ABC-1", 0xF0, "link"},
      {"SAT1-10", "QST-1", 0xBB, "link"},      // QST-1 only from the broadcast address
      {"N0CALL-2", "QST-1", 0xBB, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.destination);
    hooks.calls.clear();
    hear(ax25Frame(c.destination, c.source, c.pid, good));
    if (*c.handler)
      EXPECT_EQ(hooks.handlers(), std::vector<std::string>{c.handler});
    else
      EXPECT_TRUE(hooks.handlers().empty());
  }
}

// SSIDs are ignored on both sides here, unlike BBSTAT, which needs the exact BBS address. The text
// is cut at the first line break, so "more" must not show up, and no hook is called.
TEST_F(DispatchTest, StatusFramesGoToTheMonitorBySameCall) {
  const char* cases[][2] = {{"SAT1-12", "STATUS"}, {"SAT1-5", "STATUS"}, {"SAT1-12", "STATUS-2"},
                            {"SAT1-12", "BSTAT"},  {"SAT1", "BSTAT-9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c[0]) + " to " + c[1]);
    sink.clear();
    hear(ax25Frame(c[1], c[0], 0xF0, bytesOf("Open ABCD\r\nmore")));
    EXPECT_EQ(sink.monitors(), std::vector<std::string>{"Open ABCD"});
    EXPECT_TRUE(hooks.handlers().empty());
  }
}

// With 100 data bytes and 2 of CRC, the handler's data holds 102 bytes and length says 101. The
// broadcast total grows by the full 102, checksum included.
TEST_F(DispatchTest, HandlersGetTheWholeFrameAndBroadcastDataWithLengthLessOne) {
  const Bytes data = withXmodemCrc(Bytes(100, 0x55));
  const Bytes frame = ax25Frame("QST-1", "SAT1-11", 0xBB, data);
  hear(frame);
  ASSERT_EQ(hooks.calls.size(), 1u);
  EXPECT_EQ(hooks.calls[0].frame, frame);
  EXPECT_EQ(hooks.calls[0].data, data);
  EXPECT_EQ(hooks.calls[0].length, 101);
  EXPECT_EQ(engine->ax25.broadcastTotal, 102u);
}

// The limit applies to the data with its CRC: 509 + 2 = 511 bytes pass, 510 + 2 = 512 do not. A
// dropped frame must leave the byte total alone too, or the efficiency figure would count data
// that never arrived intact.
TEST_F(DispatchTest, BroadcastFramesWithBadCrcOrTooLongAreDropped) {
  struct Case {
    const char* what;
    Bytes data;
    bool taken;
  };
  Bytes corrupt = withXmodemCrc(Bytes(50, 1));
  // The bit is flipped after the CRC was appended, so the length stays valid and just the checksum
  // fails.
  corrupt[10] ^= 0x20;
  const Case cases[] = {
      {"511 bytes", withXmodemCrc(Bytes(509, 7)), true},
      {"512 bytes", withXmodemCrc(Bytes(510, 7)), false},
      {"520 bytes", withXmodemCrc(Bytes(518, 7)), false},
      {"corrupted byte", corrupt, false},
      {"nothing behind the PID", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hooks.calls.clear();
    // The total runs on from case to case, so each one is judged by its difference.
    const std::uint32_t before = engine->ax25.broadcastTotal;
    hear(ax25Frame("QST-1", "SAT1-11", 0xBB, c.data));
    EXPECT_EQ(hooks.calls.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(engine->ax25.broadcastTotal - before, c.taken ? c.data.size() : 0u);
  }
  // Drops are silent: bad frames are normal on a radio link and leave no line in the log.
  EXPECT_TRUE(sink.logs().empty());
}

// Three bytes cannot hold the two 7-byte addresses of an AX.25 frame, so nothing is routed. The
// time of the last frame heard is still set, which shows that it is taken before the addresses are
// checked.
TEST_F(DispatchTest, ShortAddressFieldIsDroppedButCountsAsHeard) {
  receive(kissFrame({0x01, 0x02, 0x03}));
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_EQ(engine->core.lastFrameHeard, static_cast<std::int32_t>(engine->now()));
}

// A passStart of 0 means no frame has been heard in this pass yet. The first frame stores the time
// there and sends the KISS command 5 (full duplex) with value 1. The port is read after both
// frames, so a second command would show up as extra bytes.
TEST_F(DispatchTest, FirstFrameOfAPassSendsFullDuplexOnOnce) {
  EXPECT_EQ(engine->ax25.passStart, 0u);
  hear(ax25Frame("QST-1", "N0CALL", 0xF0, {}));
  hear(ax25Frame("QST-1", "N0CALL", 0xF0, {}));
  EXPECT_EQ(port->take(), Bytes({0xC0, 0x05, 0x01, 0xC0}));
  EXPECT_EQ(engine->ax25.passStart, engine->now());
}

// Starts again with the key set, since SetUp ran without it. The header line appears for a foreign
// station as well as for the satellite.
TEST_F(DispatchTest, PrintHeadersShowsTheAddressLine) {
  start("Print Headers=1\n");
  hear(ax25Frame("QST-1", "N0CALL-11", 0xBB, {}));
  hear(ax25Frame("PBLIST", "SAT1-11", 0xF0, {}));
  EXPECT_EQ(sink.monitors(), (std::vector<std::string>{"[N0CALL-11 to QST-1] PID 0xBB", "[SAT1-11 to PBLIST] PID 0xF0"}));
}

// Each figure is the bytes heard since the previous count, divided by the bytes the satellite sent
// since then. A count arrives as "B:" in either case within a status text.
TEST_F(DispatchTest, EfficiencyFromTheSatellitesByteCount) {
  auto status = [&](const std::string& text) { hear(ax25Frame("STATUS", "SAT1-12", 0xF0, bytesOf(text))); };
  // Here n includes the two CRC bytes, so it is exactly what the total grows by. PID 0xF0 is
  // counted without calling a file or directory hook.
  auto broadcast = [&](std::size_t n) {
    hear(ax25Frame("QST-1", "SAT1-11", 0xF0, withXmodemCrc(Bytes(n - 2, 0))));
  };
  broadcast(100);
  status("b:1000 d:77");
  // 100 bytes heard of 1000 sent: 10%.
  EXPECT_EQ(sink.lastStatus(StatusPane::Efficiency), "10%");
  EXPECT_EQ(engine->ax25.firstCount, 1000u);
  EXPECT_EQ(engine->ax25.firstTotal, 100u);
  for (int i = 0; i < 5; ++i) broadcast(170);
  // 5 * 170 = 850 bytes heard while the satellite's count rose from 1000 to 2000, so 85%.
  status("B:2000");
  EXPECT_EQ(sink.lastStatus(StatusPane::Efficiency), "85%");
  // The same count again changes nothing; a figure above 100 is not shown.
  sink.clear();
  // A repeated count gives a difference of zero, which must not be divided by. Then 200 bytes
  // heard against 100 sent would make 200%. Measured from the first count it would be 1050 of
  // 1100, or 95%, so the blank pane also proves that the previous count is the base.
  status("B:2000");
  broadcast(200);
  status("B:2100");
  EXPECT_EQ(sink.lastStatus(StatusPane::Efficiency), "");
  // The base moves on even when the figure is not shown, so the next interval starts from 2100.
  EXPECT_EQ(engine->ax25.previousCount, 2100u);
  // No "B:": only the monitor line.
  sink.clear();
  status("PB: Empty");
  EXPECT_EQ(sink.monitors(), std::vector<std::string>{"PB: Empty"});
  EXPECT_EQ(engine->ax25.previousCount, 2100u);
}

// The count belongs to one full address, SSID included, and a different one restarts it. After
// N0CALL-3, four frames from N0CALL-2 stay silent and the fifth is reported. The sixth is logged
// again, but the "switch" hook is not called a second time.
TEST_F(DispatchTest, OtherStationIsReportedAfterThreeRepeatsAndHandedOverOnce) {
  auto from = [&](const char* call) { hear(ax25Frame("QST-1", call, 0xF0, {})); };
  from("N0CALL-2");
  from("N0CALL-2");
  from("N0CALL-3");  // restarts the count
  for (int i = 0; i < 4; ++i) from("N0CALL-2");
  EXPECT_TRUE(sink.logs().empty());
  from("N0CALL-2");
  EXPECT_EQ(sink.logs(), std::vector<std::string>{"Frames heard from N0CALL-2"});
  EXPECT_EQ(hooks.handlers(), std::vector<std::string>{"switch"});
  EXPECT_EQ(hooks.calls[0].data, bytesOf("N0CALL-2"));
  from("N0CALL-2");
  EXPECT_EQ(sink.logs().size(), 2u);
  EXPECT_EQ(hooks.calls.size(), 1u);
}

// The time leads the telemetry data, low byte first: 0x12345678 becomes 78 56 34 12. The last two
// bytes are filler.
Bytes tlmAt(std::uint32_t t) {
  return {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t >> 16),
          static_cast<std::uint8_t>(t >> 24), 0x11, 0x22};
}

// The limit is inclusive and works both ways: 90 seconds is accepted, 91 is not. The last row is
// within range, but the host refuses to set the clock.
TEST_F(DispatchTest, SatelliteClockWithin90SecondsSetsThePcClock) {
  struct Case {
    std::int64_t offset;
    bool settable;
    bool set;
  } cases[] = {{60, true, true}, {-60, true, true}, {90, true, true}, {91, true, false},
               {120, true, false}, {-120, true, false}, {60, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    start("Use Clock=1\n");
    // This flag allows one clock check per run, so it must be down before the frame under test.
    engine->ax25.clockSeen = false;  // a fresh program run
    host.clockSets.clear();
    host.timeChanges = 0;
    host.clockSettable = c.settable;
    const auto sat = static_cast<std::uint32_t>(engine->now() + c.offset);
    hear(ax25Frame("TLM", "SAT1-12", 0xF0, tlmAt(sat)));
    const std::string satText = "[" + clockText(sat) + "]";
    if (c.set) {
      EXPECT_EQ(host.clockSets, std::vector<std::uint32_t>{sat});
      EXPECT_EQ(sink.logs(), std::vector<std::string>{"The time has been updated " + satText});
      EXPECT_EQ(host.timeChanges, 1);
    } else if (!c.settable) {
      // The host records the attempt even when it refuses, so one entry here means tried and
      // failed, while an empty list in the branch below means never tried.
      EXPECT_EQ(host.clockSets.size(), 1u);
      EXPECT_TRUE(sink.logged("The time could not be updated " + satText, kRed));
      EXPECT_FALSE(sink.logged("The time has been updated " + satText));
      EXPECT_EQ(host.timeChanges, 0);
    } else {
      EXPECT_TRUE(host.clockSets.empty());
      EXPECT_EQ(sink.logs(), (std::vector<std::string>{"The time difference is too great.",
                                                       "Your PCs time will not be updated.",
                                                       "Satellite Time " + satText,
                                                       "Your PCs Time  [" + clockText(engine->now()) + "]"}));
      for (const auto& e : sink.entries)
        if (e.kind == SinkEntry::Log) EXPECT_EQ(e.colour, kRed);
    }
    // Once per run: a second frame changes nothing.
    sink.clear();
    host.clockSets.clear();
    // Ten seconds is well within range, so the flag alone holds this frame back. That covers the
    // refused cases too: a failed or rejected setting is not tried again.
    hear(ax25Frame("TLM", "SAT1-12", 0xF0, tlmAt(engine->now() + 10)));
    EXPECT_TRUE(host.clockSets.empty());
    EXPECT_TRUE(sink.logs().empty());
  }
}

// The flag goes up even though the clock is not touched, so the first time received uses up the
// check whatever the setting.
TEST_F(DispatchTest, ClockIsLeftAloneWithoutUseClock) {
  engine->ax25.clockSeen = false;
  hear(ax25Frame("TLM", "SAT1-12", 0xF0, tlmAt(engine->now() + 10)));
  EXPECT_TRUE(host.clockSets.empty());
  EXPECT_TRUE(engine->ax25.clockSeen);
}

TEST_F(DispatchTest, ClockTextIsUtcWithEnglishMonths) {
  EXPECT_EQ(clockText(1000000000u), "01:46:40 09 Sep 2001");
  // The name is built from two-digit parts, starting with the year 01 and ending with the hour 01,
  // so each hour has a log of its own.
  EXPECT_EQ(logFileName(1000000000u, "TLM", true), "01090901.TLM");
}

TEST_F(DispatchTest, TelemetryLogHoldsEachFrameAsAKissRecord) {
  // The name depends on the hour, so it is worked out before logging starts and serves for the
  // whole test.
  const auto path = dir.sat() / logFileName(engine->now(), "TLM", true);
  onCommand(*engine, command_id::kLogTelemetry);
  // 0xC0 and 0xDB are the KISS frame end and escape bytes. Putting them in the data proves that
  // the log escapes them, as a raw copy would differ from kissFrame(frame).
  const Bytes frame = ax25Frame("TLM", "SAT1-12", 0xF0, {0xC0, 0xDB, 0x01});
  hear(frame);
  // Each record is on the disk as it comes, not when the log closes.
  EXPECT_EQ(bytesOf(ScratchDir::read(path)), kissFrame(frame));
  onCommand(*engine, command_id::kLogTelemetry);
  EXPECT_EQ(hooks.calls.size(), 1u);  // the DDE service got it too
  EXPECT_EQ(hooks.calls[0].frame, frame);

  // Switched off and on again, the hour's log keeps what it held.
  onCommand(*engine, command_id::kLogTelemetry);
  const Bytes later = ax25Frame("TLM", "SAT1-12", 0xF0, {0x02});
  hear(later);
  onCommand(*engine, command_id::kLogTelemetry);
  EXPECT_EQ(bytesOf(ScratchDir::read(path)), cat({kissFrame(frame), kissFrame(later)}));
}

// The last byte goes whatever it is: the 0x1A end mark in the first frame, the "!" in the second.
// Suspension stops just the hand-over to the hook; the text still reaches the monitor.
TEST_F(DispatchTest, KepsTextLosesTheLastByteAndIsHeldBackWhileSuspended) {
  hear(ax25Frame("KEPSET", "SAT1-12", 0xF0, bytesOf("1 2345U\x1a")));
  EXPECT_EQ(sink.monitors(), std::vector<std::string>{"1 2345U"});
  ASSERT_EQ(hooks.handlers(), std::vector<std::string>{"keps"});
  EXPECT_EQ(hooks.calls[0].data, bytesOf("1 2345U"));
  hooks.calls.clear();
  engine->ax25.kepsSuspended = true;
  hear(ax25Frame("KEPSET", "SAT1-12", 0xF0, bytesOf("again!")));
  EXPECT_EQ(sink.monitors().back(), "again");
  EXPECT_TRUE(hooks.calls.empty());
}

}  // namespace
}  // namespace corvan::engine::test
