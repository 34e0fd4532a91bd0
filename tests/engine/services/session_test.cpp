// SPDX-License-Identifier: GPL-3.0-or-later
// Entering and leaving satellites: selection from the command line, the
// whole shut-down and the next set-up after a change, switching to a heard
// satellite, and the automatic close of timer 104.
#include <filesystem>
#include <fstream>

#include <corvan/shared/messages.h>

#include "broadcast/program_messages.h"
#include "config/satellite_switch.h"
#include "config/session.h"
#include "services_fixture.h"

namespace corvan::engine::test {
namespace {

namespace fs = std::filesystem;

// Two satellites; the second lives on drive E: of [Drives] with a DOS path.
std::string twoSatellites(const ScratchDir& dir, std::string_view firstKeys = "", std::string_view tavo = "") {
  return "[General]\nSatellites=2\nComms Settings=1\n"
         "[Station]\nCallsign=G0ABC\n"
         "[Drives]\nE=" + dir.root().string() + "\n"
         "[TAVO]\n" + std::string(tavo) +
         "[Satellite 1]\n" + std::string(firstKeys) +
         "Name=SAT\nSatellite Directory=" + dir.sat().string() +
         "\nComms Setting=Radio\nBBS Callsign=SAT1-12\nBdcst Callsign=SAT1-11\nRun Postie=0\n"
         "[Satellite 2]\nName=OTHER\nSatellite Directory=E:\\TWO\\SUB\nComms Setting=Radio\n"
         "BBS Callsign=OTH-12\nBdcst Callsign=OTH-11\nRun Postie=1\n"
         "[Comms 1]\nName=Radio\n";
}

Bytes statusFrame(std::string_view text) { return ax25Frame("STATUS", "SAT1-12", 0xF0, bytesOf(text)); }

class SessionTest : public ServicesTest {
 protected:
  SessionTest() { fs::create_directories(dir.root() / "TWO" / "SUB"); }
  fs::path two() const { return dir.root() / "TWO" / "SUB"; }
  fs::path cwd() const { return fs::current_path(); }
};

TEST_F(SessionTest, CommandLineSelectsTheNamedSatelliteInItsDirectory) {
  startWith(twoSatellites(dir), "other");
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satellite, 2);
  EXPECT_EQ(fs::canonical(cwd()), fs::canonical(two()));
  ASSERT_FALSE(host.rec.titles.empty());
  EXPECT_EQ(host.rec.titles.back(), "TAVO [OTHER]");
  EXPECT_TRUE(logged("BBS Callsign set to OTH-12"));
  EXPECT_TRUE(logged("Broadcast Callsign set to OTH-11"));
  EXPECT_EQ(portsOpened, 1);
  EXPECT_TRUE(host.rec.menusEnabled);
}

TEST_F(SessionTest, UnknownSatelliteOnTheCommandLineOpensNoSession) {
  startWith(twoSatellites(dir), "NOSUCH");
  EXPECT_FALSE(engine->core.sessionOpen);
  EXPECT_EQ(portsOpened, 0);
}

// A change runs the whole end of the first session, the TNC shut-down and
// the new session's set-up, and leaves the program running.
TEST_F(SessionTest, ChangeLeavesTheFirstSatelliteAndEntersTheNextAfterTheShutDown) {
  startWith(twoSatellites(dir));
  run(6000);  // the TNC set-up
  receive(statusFrame("B:1000"));
  fs::path firstDir = cwd();
  std::ofstream(firstDir / "TAVO-UL.LOG") << "uploaded 1A2B\n";
  auto firstPort = port;

  ChangeToSatellite(*engine, 2);
  EXPECT_FALSE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satellite, 2);
  EXPECT_FALSE(engine->core.exitAfterPortClose);
  EXPECT_FALSE(firstPort->closed);  // the shut-down takes its time
  const std::string record = ScratchDir::read(firstDir / "TAVO.LOG");
  EXPECT_NE(record.find("Session started at"), std::string::npos);
  EXPECT_NE(record.find("Uploads Made\nuploaded 1A2B\n"), std::string::npos);

  run(5000);
  EXPECT_TRUE(firstPort->closed);
  EXPECT_EQ(host.rec.destroyed, 0);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_TRUE(engine->core.exitAfterPortClose);
  EXPECT_EQ(portsOpened, 2);
  EXPECT_EQ(fs::canonical(cwd()), fs::canonical(two()));
  EXPECT_EQ(host.rec.titles.back(), "TAVO [OTHER]");
  EXPECT_TRUE(logged("BBS Callsign set to OTH-12"));
  // The new session's pass starts from nothing and its poll runs.
  EXPECT_EQ(engine->ax25.passStart, 0u);
  EXPECT_EQ(engine->kiss.received, 0u);
  EXPECT_TRUE(timers.isRunning(timer_id::kPoll));
  EXPECT_FALSE(port->writes.empty());  // the new TNC set-up

  // Leaving the second satellite starts the mail processor, as it says.
  onClose(*engine);
  run(5000);
  EXPECT_EQ(host.rec.destroyed, 1);
  ASSERT_FALSE(host.rec.started.empty());
  EXPECT_EQ(host.rec.started.back(), "POSTIE.EXE S~OTHER F~*.DL");
  // No frame was heard from the second satellite: no record in its folder.
  EXPECT_FALSE(fs::exists(two() / "TAVO.LOG"));
}

// The ground-station controller asks for the satellite that is coming: the
// change runs as the Select Satellite dialog's does; numbers outside the
// configuration and the running satellite change nothing.
TEST_F(SessionTest, ControllerChangesTheSatelliteByNumber) {
  startWith(twoSatellites(dir));
  run(6000);
  namespace msg = shared::messages;
  EXPECT_EQ(handleProgramMessage(*engine, msg::kChangeSatellite, 1, 0), 0);  // already running
  EXPECT_EQ(handleProgramMessage(*engine, msg::kChangeSatellite, 3, 0), 0);  // not configured
  EXPECT_EQ(handleProgramMessage(*engine, msg::kChangeSatellite, 0, 0), 0);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(handleProgramMessage(*engine, msg::kChangeSatellite, 2, 0), 1);
  EXPECT_FALSE(engine->core.sessionOpen);
  run(5000);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satellite, 2);
  EXPECT_EQ(host.rec.titles.back(), "TAVO [OTHER]");
  EXPECT_EQ(host.rec.destroyed, 0);
}

TEST_F(SessionTest, EnteringClearsWhatThePreviousPassLeft) {
  startWith(twoSatellites(dir));
  run(6000);
  receive(statusFrame("B:1000"));
  engine->ax25.kepsSuspended = true;
  engine->broadcast.helmsman.downlinkOffset = 120;
  std::ofstream(two() / "TAVO-UL.LOG") << "stale\n";
  ChangeToSatellite(*engine, 2);
  run(5000);
  EXPECT_FALSE(engine->ax25.kepsSuspended);
  EXPECT_EQ(engine->broadcast.helmsman.downlinkOffset, 0);
  EXPECT_EQ(engine->ax25.firstCount, 0u);
  EXPECT_EQ(engine->core.lastFrameHeard, kNeverTime);
  EXPECT_FALSE(fs::exists(two() / "TAVO-UL.LOG"));
}

TEST_F(SessionTest, CloseWithoutASessionEndsTheProgramThroughTimer111) {
  startWith(twoSatellites(dir), "");
  onClose(*engine);
  EXPECT_EQ(host.rec.destroyed, 0);
  run(200);
  EXPECT_EQ(host.rec.destroyed, 1);
}

// Frames from another configured satellite's broadcast call, four in a row,
// go through the dispatch to the switch.
struct SwitchCase {
  const char* name;
  int switching;
  bool answer;
  bool asked;
  bool switches;
};

class SwitchingTest : public SessionTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchingTest, FramesFromAnotherSatellite) {
  const SwitchCase& c = GetParam();
  host.answer = c.answer;
  startWith(twoSatellites(dir, "Switching=" + std::to_string(c.switching) + "\n"));
  run(6000);
  const Bytes frame = ax25Frame("QST-1", "OTH-11", 0xBB, withCrc(bytesOf("data")));
  for (int i = 0; i < 5; ++i) receive(frame);
  EXPECT_TRUE(logged("Frames heard from OTH-11"));
  ASSERT_EQ(host.questions.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(host.questions[0].first, "TAVO Change Satellite");
    EXPECT_EQ(host.questions[0].second,
              "TAVO has detected frames from OTHER.\nDo you wish to change to this satellite.");
  }
  run(5000);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satellite, c.switches ? 2 : 1);
  EXPECT_EQ(host.rec.titles.back(), c.switches ? "TAVO [OTHER]" : "TAVO [SAT]");
  EXPECT_EQ(host.rec.destroyed, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SwitchingTest,
                         ::testing::Values(SwitchCase{"AtOnce", 1, false, false, true},
                                           SwitchCase{"Ignore", 2, true, false, false},
                                           SwitchCase{"AskOk", 3, true, true, true},
                                           SwitchCase{"AskCancel", 3, false, true, false},
                                           SwitchCase{"OtherValue", 7, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, HeardCallsignOfNoConfiguredSatelliteChangesNothing) {
  startWith(twoSatellites(dir, "Switching=1\n"));
  run(6000);
  const Bytes frame = ax25Frame("QST-1", "W1XYZ", 0xF0, bytesOf("hello"));
  for (int i = 0; i < 5; ++i) receive(frame);
  EXPECT_TRUE(logged("Frames heard from W1XYZ"));
  run(5000);
  EXPECT_EQ(engine->core.satellite, 1);
  EXPECT_TRUE(engine->core.sessionOpen);
}

// Timer 104 closes a session nobody needs any more, through the same close
// as the operator's: the pass record is written and the program ends.
TEST_F(SessionTest, AutoSaveClosesWhenTheSatelliteFallsSilent) {
  startWith(twoSatellites(dir, "", "Auto Save=1\n"));
  run(6000);
  receive(statusFrame("B:1000"));
  run(60 * 1000);
  EXPECT_EQ(host.rec.closesPosted, 0);  // 60 s is not yet more than a minute
  run(6000);
  EXPECT_EQ(host.rec.closesPosted, 1);
  run(5000);
  EXPECT_EQ(host.rec.destroyed, 1);
  EXPECT_NE(ScratchDir::read(dir.sat() / "TAVO.LOG").find("Session closed at"), std::string::npos);
}

TEST_F(SessionTest, InactivityClosesOnlyWhenNothingIsLeftToDo) {
  startWith(twoSatellites(dir, "", "Inactivity=1\n"));
  run(6000);
  hooks.upToDate = true;
  hooks.fillTarget = 0;
  std::ofstream(dir.sat() / "1A.PUL") << "upload";
  onCommand(*engine, 0);  // operator activity: the inactivity clock starts
  run(70 * 1000);
  EXPECT_EQ(host.rec.closesPosted, 0);  // an upload waits
  fs::remove(dir.sat() / "1A.PUL");
  hooks.fillTarget = 0x1A;
  run(70 * 1000);
  EXPECT_EQ(host.rec.closesPosted, 0);  // a file still has holes
  hooks.fillTarget = 0;
  run(70 * 1000);
  EXPECT_EQ(host.rec.closesPosted, 1);
  run(5000);
  EXPECT_EQ(host.rec.destroyed, 1);
}

}  // namespace
}  // namespace corvan::engine::test
