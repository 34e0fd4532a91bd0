// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the port, the TNC set-up bytes of each model and the timed
// leave-KISS sequences.
#include <corvan/shared/crc16.h>

#include "core/timer_ids.h"
#include "engine_fixture.h"
#include "link/serial.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace corvan::engine::test {
namespace {

// Follows a port through its life against a fake port and virtual time: opening, the text commands
// for the TNC, the ready step that sends KISS parameters, the timed way out of KISS, and the
// retries after a loss. startWith starts an engine from the given CORVAN.INI text, and
// timers.advance moves the clock. port->take() returns what was written and empties the record, so
// successive calls separate one stage from the next. Many checks compare the whole output, so an
// extra byte fails as surely as a missing one.
class SerialTest : public EngineTest {};

std::string commsFor(int type, std::string_view more = "") {
  // Further keys follow on lines of their own and must bring their own line ends.
  return "TNC Type=" + std::to_string(type) + "\n" + std::string(more);
}

struct EntryCase {
  int type;
  const char* name;
  std::string bytes;
};

TEST_F(SerialTest, EachTncTypeGetsItsNameAndKissEntryBytes) {
  // Type 42 stands for a number without an entry of its own; it is treated as a TNC-2. Type 5 gets
  // only control bytes here, as its KISS command follows later.
  const EntryCase cases[] = {
      {1, "TNC-2", "\rkiss on\rrestart\r"},
      {2, "PK-232", "hb 9600\rxon $00\rxoff $00\rstart $00\rstop $00\rdcd on\r"},
      {3, "DSP-12", "\rkiss on\rrestart\r"},
      {4, "DSP-2232", "\rkiss on\rrestart\r"},
      {5, "TheFirmWare", "\x11\x18\x1B"},
      {6, "KPC-9612", "\rin terminal\rmaxusers 0/1\rmydrop 1/0\rin kiss\rreset\r"},
      {7, "PK-900",
       "modem /9\rhbaud /9600\rradio 0/2\rxon $00\rxoff $00\rstart $00\rstop $00\rdcd on\rkiss $03\r"},
      {42, "TNC-2", "\rkiss on\rrestart\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Without this a name logged in an earlier case could satisfy the check for this one.
    sink.clear();
    startWith(baseIni(commsFor(c.type)));
    EXPECT_EQ(port->take(), bytesOf(c.bytes));
    EXPECT_TRUE(sink.logged(std::string("Initialising your ") + c.name + " TNC.", kBlack));
  }
}

TEST_F(SerialTest, EntryStringLengthsAreTheTnCsOwn) {
  // The lengths the TNCs' command parsers are known to take.
  startWith(baseIni(commsFor(2)));
  // With each CR counted, the six commands are 8 + 8 + 9 + 10 + 9 + 7 = 51 bytes.
  EXPECT_EQ(port->take().size(), 51u);
  startWith(baseIni(commsFor(6)));
  EXPECT_EQ(port->take().size(), 51u);
  startWith(baseIni(commsFor(7)));
  EXPECT_EQ(port->take().size(), 83u);
}

TEST_F(SerialTest, FirmwareGetsKissCommand150msLater) {
  startWith(baseIni(commsFor(5)));
  ASSERT_EQ(port->writes.size(), 1u);
  // Stopping at 149 ms and then adding 1 pins the delay to exactly 150 ms.
  timers.advance(149);
  EXPECT_EQ(port->writes.size(), 1u);
  timers.advance(1);
  ASSERT_EQ(port->writes.size(), 2u);
  EXPECT_EQ(port->writes[1].bytes, bytesOf("@K\r"));
  EXPECT_EQ(port->writes[1].atMs, 150u);
  EXPECT_FALSE(timers.isRunning(timer_id::kFirmwareKiss));
}

TEST_F(SerialTest, FirmwareKissCommandAtOnceWithoutTimer112) {
  // The engine is refused this timer, so it must send the command directly behind the entry bytes
  // or the TNC would never enter KISS.
  refusing.refused = {timer_id::kFirmwareKiss};
  startWith(baseIni(commsFor(5)));
  EXPECT_EQ(port->take(), bytesOf("\x11\x18\x1B@K\r"));
}

TEST_F(SerialTest, TavoTncLinesGoFirstEachEndedByCr) {
  // A DOS line end, a Unix one and a last line without any.
  ScratchDir::write(dir.sat() / "tavo.tnc", "A\r\nB\nC");
  startWith(baseIni());
  EXPECT_EQ(port->take(), bytesOf("A\rB\rC\r\rkiss on\rrestart\r"));
  EXPECT_TRUE(sink.logged("Sending TAVO.TNC."));
}

TEST_F(SerialTest, LongTavoTncLineIsSentIn200CharacterPieces) {
  // Type 8 has no entry text of its own, so only the file's bytes appear. The 250 characters go
  // out as 200 and 50, each piece with its own CR.
  ScratchDir::write(dir.sat() / "TAVO.TNC", std::string(250, 'x') + "\n");
  startWith(baseIni(commsFor(8)));
  EXPECT_EQ(port->take(), bytesOf(std::string(200, 'x') + "\r" + std::string(50, 'x') + "\r"));
}

TEST_F(SerialTest, OpenUsesTheCommsSettings) {
  startWith(baseIni("Port=3\nSpeed=38400\nRxBuffer=8192\nTxBuffer=4096\n", "", "[TAVO]\nStop Bits=2\n"));
  EXPECT_EQ(openedName, "COM3");
  EXPECT_EQ(openedRx, 8192u);
  EXPECT_EQ(openedTx, 4096u);
  ASSERT_TRUE(port->settings.has_value());
  EXPECT_EQ(port->settings->baud, 38400u);
  EXPECT_EQ(port->settings->stopBits, 2);
  EXPECT_EQ(port->settings->byteSize, 8);
  EXPECT_EQ(port->flushes, 2);
  // 7680 is 512 less than the RxBuffer of 8192; the xoff limit has the same value.
  EXPECT_EQ(engine->serial.notifyThreshold, 7680u);
  EXPECT_EQ(buildDcb(engine->settings).xoffLim, 7680u);
  EXPECT_EQ(buildDcb(engine->settings).evtChar, 0xC0);
  EXPECT_TRUE(sink.logged("COM3 Initialised"));
  EXPECT_TRUE(sink.logged("Baud Rate 38400"));
  // The set-up line comes before the port lines.
  const auto logs = sink.logs();
  // Position of the first matching line. A line that is absent gives logs.size(), so it can't pass
  // as the earlier of a pair.
  auto at = [&](const std::string& t) { return std::find(logs.begin(), logs.end(), t) - logs.begin(); };
  EXPECT_LT(at("Initialising your TNC-2 TNC."), at("COM3 Initialised"));
  EXPECT_LT(at("COM3 Initialised"), at("Baud Rate 38400"));
}

TEST_F(SerialTest, PortFailuresSoundAndLogInRed) {
  const std::string ini = baseIni("", "", "", "Error Sound=1\nSound Type=2\n");
  // Two ways to fail: the port does not open at all, or it opens and then refuses its settings.
  struct Case {
    bool failOpen;
    bool configureOk;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    sink.clear();
    host.beeps = 0;
    failOpen = c.failOpen;
    makeEngine(ini);
    // Replaced between makeEngine and startEngine, because the start is what opens the port.
    if (!c.failOpen) {
      // The fake port's record is created at open; refuse the configuration.
      engine->openPort = [this](std::string_view, std::size_t, std::size_t) {
        platform::CommOpenResult r;
        port = std::make_shared<PortRecord>();
        port->configureOk = false;
        r.port = std::make_unique<FakePort>(port, timers);
        return r;
      };
    }
    startEngine(*engine, "SAT");
    EXPECT_TRUE(sink.logged("Unable to initialise communications port.", kRed));
    EXPECT_FALSE(sink.logged("COM1 Initialised"));
    EXPECT_EQ(host.beeps, 1);
    // A port that opened but could not be configured is not kept either.
    EXPECT_EQ(engine->serial.port, nullptr);
    EXPECT_TRUE(engine->core.sessionOpen);  // the session runs on without a port
  }
}

Bytes smackProbe() {
  Bytes data = cat({{0x80}, bytesOf("<SMACK Test message>")});
  // The CRC covers the command byte 0x80 and the text as they are before escaping. It goes low
  // byte first, so 0x1234 would be sent as 34 12.
  const std::uint16_t crc = shared::crc16Arc(data);
  data.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  data.push_back(static_cast<std::uint8_t>(crc >> 8));
  Bytes out{0xC0};
  // Escaping comes last so that it covers the CRC bytes too; a bare 0xC0 among them would end the
  // frame early.
  for (auto b : data) {
    if (b == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
    else if (b == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
    else out.push_back(b);
  }
  out.push_back(0xC0);
  return out;
}

TEST_F(SerialTest, TncReadyAfterFiveSecondsSendsDuplexDelayTailAndSmackProbe) {
  startWith(baseIni("TX Delay=185\nTX Tail=35\n"));
  port->take();
  // A value other than zero, so that the check below shows the ready step resets the counter.
  engine->kiss.received = 99;
  timers.advance(4999);
  EXPECT_TRUE(port->writes.empty());
  timers.advance(1);
  // KISS counts these times in units of 10 ms: 185 becomes 18 (0x12) and 35 becomes 3, with the
  // remainder dropped. Command 5 with value 1 switches full duplex on.
  EXPECT_EQ(port->take(), cat({{0xC0, 0xC0, 0x05, 0x01, 0xC0},
                               {0xC0, 0x01, 0x12, 0xC0, 0xC0, 0x04, 0x03, 0xC0},
                               smackProbe()}));
  EXPECT_TRUE(sink.logged("TNC set for Full Duplex", kBlack));
  // Sending the probe does not switch SMACK on by itself.
  EXPECT_FALSE(engine->serial.smackMode);
  EXPECT_EQ(engine->kiss.received, 0u);
  EXPECT_EQ(engine->core.lastFrameHeard, kNeverTime);
  EXPECT_FALSE(timers.isRunning(timer_id::kTncReady));
  EXPECT_EQ(engine->kiss.txStart, 512u);
  EXPECT_EQ(engine->kiss.txEnd, 512u);
}

TEST_F(SerialTest, NoSmackProbeWhenTestSmackIsOff) {
  startWith(baseIni("Test SMACK=0\n"));
  port->take();
  timers.advance(5000);
  EXPECT_EQ(port->take(), Bytes({0xC0, 0xC0, 0x05, 0x01, 0xC0, 0xC0, 0x01, 0x12, 0xC0, 0xC0, 0x04, 0x03, 0xC0}));
}

TEST_F(SerialTest, WithoutTimer105TheReadyStepsRunAtOnceWithoutTheirMessage) {
  refusing.refused = {timer_id::kTncReady};
  startWith(baseIni("Test SMACK=0\n"));
  // With no timer to wait for, the ready frames follow the entry text in the same output. The red
  // error line takes the place of the full duplex message.
  EXPECT_EQ(port->take(), cat({bytesOf("\rkiss on\rrestart\r"),
                               {0xC0, 0xC0, 0x05, 0x01, 0xC0, 0xC0, 0x01, 0x12, 0xC0, 0xC0, 0x04, 0x03, 0xC0}}));
  EXPECT_TRUE(sink.logged("Error setting timer. This may cause a problem with TNC setup.", kRed));
  EXPECT_FALSE(sink.logged("TNC set for Full Duplex"));
}

struct Step {
  std::uint64_t atMs;  // after the close
  Bytes bytes;
};

// Expected writes after the close, and when the port itself closes. That is 175 ms after the last
// write: 525 + 175 = 700 for type 1, 3175 + 175 = 3350 for types 2 and 7.
struct LeaveCase {
  int type;
  std::vector<Step> steps;
  std::uint64_t closedAtMs;
};

TEST_F(SerialTest, LeaveKissSequencesByTypeWithTheirTimings) {
  const Bytes off{0xC0, 0x05, 0x00, 0xC0};
  // The KISS return command 0xFF between two frame ends, then a CR for the command prompt.
  const Bytes leave{0xC0, 0xFF, 0xC0, 0x0D};
  const Bytes mon = bytesOf("\rmon off\r");
  const Bytes dup = bytesOf("fulldup off\r");
  // Types 2 and 7 get three 0x03 bytes 250 ms apart instead of the return frame, and text commands
  // only 1.5 s after the last of them.
  const std::vector<Step> pk = {{0, off},      {1000, {0x03}}, {1250, {0x03}},
                                {1500, {0x03}}, {3000, mon},    {3175, dup}};
  const LeaveCase cases[] = {
      {1, {{0, off}, {0, leave}, {350, mon}, {525, dup}}, 700},
      {2, pk, 3350},
      {7, pk, 3350},
      {6, {{0, off}, {0, leave}, {350, bytesOf("\rint term\rreset\rmydrop 0/1\r")}, {550, mon}, {725, dup}}, 900},
      {8, {{0, off}}, 175},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case is a fresh program run (the PK break count lives for a run).
    host.destroyed = 0;
    startWith(baseIni(commsFor(c.type, "Test SMACK=0\n")));
    // Lets the ready step finish and clears its output, so that the writes counted below all
    // belong to the close.
    timers.advance(5000);
    port->take();
    const std::uint64_t t0 = timers.nowMs();
    onClose(*engine);
    EXPECT_FALSE(engine->serial.receiveNotifications);
    // A second close while the sequence runs changes nothing.
    onClose(*engine);
    // Still open 1 ms before the expected time and closed on it, which fixes the moment exactly.
    timers.advance(c.closedAtMs - 1);
    EXPECT_FALSE(port->closed);
    timers.advance(1);
    EXPECT_TRUE(port->closed);
    EXPECT_EQ(host.destroyed, 1);
    // Must hold before the loop, which indexes both lists by the same i. It also shows that the
    // second onClose wrote nothing.
    ASSERT_EQ(port->writes.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(port->writes[i].atMs - t0, c.steps[i].atMs) << i;
      EXPECT_EQ(port->writes[i].bytes, c.steps[i].bytes) << i;
    }
  }
}

TEST_F(SerialTest, SatelliteChangeEntersTheNextSessionWhenThePortHasClosed) {
  startWith(baseIni());
  timers.advance(5000);
  // With this flag off, the closing of the port leads to the next session instead of the end of
  // the program.
  engine->core.exitAfterPortClose = false;
  LeaveSatellite(*engine);
  engine->core.satellite = 1;
  EXPECT_FALSE(engine->core.sessionOpen);
  // Keeps the old record alive, since opening the next port replaces the fixture's pointer.
  auto first = port;
  timers.advance(700);
  EXPECT_TRUE(first->closed);
  EXPECT_EQ(host.destroyed, 0);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_NE(port, first);
  EXPECT_EQ(port->take(), bytesOf("\rkiss on\rrestart\r"));
  // The flag applies to one change only; the next close ends the program again.
  EXPECT_TRUE(engine->core.exitAfterPortClose);
}


// A pty pair held open for a test; slave() is the path a software TNC gives.
class Pty {
 public:
  // If any step fails the slave path stays empty, which the test checks before using it. The path
  // is copied because ptsname returns a buffer that later calls may overwrite.
  Pty() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) m_slave = ::ptsname(m_master);
  }
  ~Pty() {
    if (m_master >= 0) ::close(m_master);
  }
  const std::string& slave() const { return m_slave; }

 private:
  int m_master = -1;
  std::string m_slave;
};

// Full duplex on, TX delay 0x12 and TX tail 3, without a SMACK probe behind them.
const Bytes kReadyFrames = {0xC0, 0xC0, 0x05, 0x01, 0xC0, 0xC0, 0x01, 0x12, 0xC0, 0xC0, 0x04, 0x03, 0xC0};

TEST_F(SerialTest, SoftwareTncPortsAreReadyAtOnceWithoutTextCommandsOrProbe) {
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  const std::string link = (dir.root() / "kisstnc").string();
  std::filesystem::create_symlink(pty.slave(), link);
  const std::string dangling = (dir.root() / "notyet").string();
  // The target is never created, so the port has to be recognised from a link that leads nowhere
  // yet.
  std::filesystem::create_symlink(dir.root() / "gone", dangling);
  // plain marks the cases expected to skip the text commands, the probe and the five second wait.
  struct Case {
    std::string device;
    std::string comms;
    bool plain;
  } cases[] = {
      {"tcp:127.0.0.1:8001", "", true},
      {"TCP:[::1]:8001", "", true},
      {pty.slave(), "", true},
      {link, "", true},      // a software TNC's link to its pty
      {dangling, "", true},  // ... made when the TNC starts
      {"/dev/ttyS0", "", false},
      // Keys of the section still hold.
      {"tcp:127.0.0.1:8001", "TNC Type=1\nTest SMACK=1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device + " " + c.comms);
    sink.clear();
    startWith(baseIni(c.comms, "", "[Ports]\nCOM1=" + c.device + "\n"));
    const Bytes first = port->take();
    if (c.plain) {
      EXPECT_EQ(first, kReadyFrames) << "no text, no probe, nothing to wait for";
      EXPECT_TRUE(sink.logged("Initialising your KISS TNC."));
      EXPECT_TRUE(sink.logged("TNC set for Full Duplex"));
      EXPECT_FALSE(timers.isRunning(timer_id::kTncReady));
      // rfind with position 0 matches only at the start of the line, so this says that no line
      // begins with "Baud Rate".
      for (const auto& line : sink.logs()) EXPECT_EQ(line.rfind("Baud Rate", 0), std::string::npos);
    } else {
      EXPECT_EQ(first, bytesOf("\rkiss on\rrestart\r"));
      // Explicit keys bring back the text commands and the probe on a tcp port, but a baud rate is
      // reported only for the real serial device.
      EXPECT_EQ(sink.logged("Baud Rate 9600"), c.device == "/dev/ttyS0");
      timers.advance(5000);
      EXPECT_EQ(port->take(), cat({kReadyFrames, smackProbe()}));
    }
    onClose(*engine);
    // Longer than the slowest leave sequence above (3350 ms), so the port has closed before the
    // next case starts.
    timers.advance(5000);
  }
}

TEST_F(SerialTest, TavoTncOnASoftwareTncPortIsWaitedFor) {
  ScratchDir::write(dir.sat() / "TAVO.TNC", "MYCALL G0ABC\n");
  startWith(baseIni("", "", "[Ports]\nCOM1=tcp:127.0.0.1:8001\n"));
  // The file's lines go out without the KISS entry text, and their presence alone brings back the
  // wait of five seconds before the ready frames.
  EXPECT_EQ(port->take(), bytesOf("MYCALL G0ABC\r"));
  timers.advance(5000);
  EXPECT_EQ(port->take(), kReadyFrames);
}

// Advances until the engine tries the port again; the wait it took, in ms.
std::uint64_t untilNextOpen(platform::VirtualTimers& timers, const int& opens) {
  // opens is a reference to the live counter, which changes while the timers advance. Time moves
  // in steps of 100 ms, so the result is a multiple of 100, and the loop gives up at 120 s, twice
  // the longest wait between tries.
  const int before = opens;
  std::uint64_t waited = 0;
  while (opens == before && waited < 120000) {
    timers.advance(100);
    waited += 100;
  }
  return waited;
}

TEST_F(SerialTest, ALostPortIsTriedAgainWithGrowingWaitsAndTheSessionCarriesOn) {
  // No TNC at the start: retried after 1, 2, 4 ... s, at most a minute apart.
  failOpen = true;
  startWith(baseIni("TNC Type=8\nTest SMACK=0\n"));
  EXPECT_TRUE(sink.logged("Unable to initialise communications port.", kRed));
  EXPECT_TRUE(sink.logged("Trying the TNC port /dev/ttyS0 again in 1 s.", kDarkRed));
  std::vector<std::uint64_t> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(untilNextOpen(timers, opens));
  // The wait doubles after each failure: 1, 2, 4, 8, 16, 32 s. The next would be 64 s and is held
  // at 60.
  EXPECT_EQ(waits, (std::vector<std::uint64_t>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  EXPECT_TRUE(sink.logged("Trying the TNC port /dev/ttyS0 again in 60 s.", kDarkRed));
  EXPECT_TRUE(engine->core.sessionOpen);

  // The TNC comes: set up as at the start, the pass goes on.
  failOpen = false;
  untilNextOpen(timers, opens);
  ASSERT_NE(engine->serial.port, nullptr);
  EXPECT_TRUE(sink.logged("The TNC port fake is back."));
  EXPECT_EQ(port->take(), kReadyFrames);
  // A marker that has to survive the loss and reopening below; a new session start could not be
  // told from a resumed one without it.
  engine->ax25.passStart = 12345;

  // It goes away mid-pass: the waits start again at 1 s.
  sink.clear();
  port->lost = true;
  // The loss is noticed when the engine next handles a receive notice, not when the flag is set.
  onReceiveNotice(*engine);
  EXPECT_TRUE(sink.logged("The TNC port fake has gone away.", kRed));
  EXPECT_EQ(engine->serial.port, nullptr);
  EXPECT_TRUE(port->closed);
  // Back to 1 s although the last wait before was 60 s, because the successful open cleared the
  // delay.
  EXPECT_EQ(untilNextOpen(timers, opens), 1000u);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(port->take(), kReadyFrames);
  EXPECT_EQ(engine->ax25.passStart, 12345u) << "the pass that was cut goes on";
  EXPECT_EQ(engine->serial.retryDelayMs, 0u);

  // A failed write is a loss too.
  port->lost = true;
  writePort(*engine, kFullDuplexOn);
  EXPECT_EQ(engine->serial.port, nullptr);
  EXPECT_TRUE(timers.isRunning(timer_id::kReopenPort));
}

TEST_F(SerialTest, TheEndOfTheSessionStopsTheTries) {
  failOpen = true;
  startWith(baseIni("TNC Type=8\n"));
  ASSERT_TRUE(timers.isRunning(timer_id::kReopenPort));
  onClose(*engine);
  // More than three times the longest wait, so a try still pending would show up in opens, which
  // stays at the one from the start.
  timers.advance(200000);
  EXPECT_FALSE(timers.isRunning(timer_id::kReopenPort));
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(host.destroyed, 1);
}

TEST_F(SerialTest, APortLostDuringTheShutDownEndsItAsUsual) {
  startWith(baseIni());
  timers.advance(5000);
  onClose(*engine);
  // Lost in the middle of the leave sequence. The shut-down must still reach its end, and without
  // starting the retries that a loss during a session would bring.
  port->lost = true;
  timers.advance(5000);
  EXPECT_FALSE(timers.isRunning(timer_id::kReopenPort));
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(host.destroyed, 1);
}

}  // namespace
}  // namespace corvan::engine::test
