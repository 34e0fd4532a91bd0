// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the poll timer's automatic close, menu commands and the close.
#include <sys/stat.h>

#include <filesystem>

#include "as_another_user.h"
#include "core/command_ids.h"
#include "core/timer_ids.h"
#include "engine_fixture.h"

namespace corvan::engine::test {
namespace {

// Takes the engine through start-up, poll timer expiries, menu commands and the close, and checks
// what reached the recording host, sink and port. The time-out tests start a session, advance
// virtual time, feed a frame through receive() where one is wanted, and count the closes posted.
// Their order matters: the TNC must have become ready before the frame is heard, because becoming
// ready forgets earlier frames. Tests that loop over cases reuse one fixture, so they reset by
// hand the records they check.
class EventsTest : public EngineTest {};

TEST_F(EventsTest, StartUpWithASatelliteNameEntersIt) {
  startWith(baseIni("", "Gateway=1\nGateway Callsigns=W1AW\n"));
  EXPECT_EQ(engine->core.satellite, 1);
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(host.titles, std::vector<std::string>{"TAVO [SAT]"});
  EXPECT_TRUE(host.menusEnabled);
  EXPECT_NE(engine->serial.port, nullptr);
  EXPECT_TRUE(timers.isRunning(timer_id::kPoll));
  // Time-outs are noticed only at a poll, which is why the tests below allow another 3000 ms after
  // a deadline.
  EXPECT_EQ(timers.period(timer_id::kPoll), 3000u);
  EXPECT_TRUE(sink.logged("BBS Callsign set to SAT1-12"));
  EXPECT_TRUE(sink.logged("Broadcast Callsign set to SAT1-11"));
  EXPECT_TRUE(sink.logged("Gateway Initialised", kBlue));
  EXPECT_EQ(shared::addressText(engine->ax25.bbs), "SAT1-12");
  EXPECT_EQ(shared::addressText(engine->ax25.broadcast), "SAT1-11");
  EXPECT_EQ(shared::addressText(engine->ax25.own), "G0ABC");
  EXPECT_FALSE(sink.logged("Error setting MYCALL"));
}

TEST_F(EventsTest, SatelliteDirectoryWithADriveLetterIsFoundThroughDrives) {
  const auto drive = dir.root() / "drive-d";
  std::filesystem::create_directories(drive / "SAT");
  // The drive letter is replaced by the folder given under [Drives], so D:\SAT becomes
  // drive-d/SAT. This key stands before the default "Satellite Directory=." and so wins.
  startWith(baseIni("", "Satellite Directory=D:\\SAT\n", "[Drives]\nD=" + drive.string() + "\n"));
  // Entering a satellite changes the working directory of the whole process, which makes it the
  // evidence here.
  EXPECT_EQ(std::filesystem::current_path(), drive / "SAT");
}

TEST_F(EventsTest, SatelliteDirectoryIsKeptWholeHoweverLong) {
  // About 4,000 bytes: the longest a Linux path may be, less some room.
  std::filesystem::path deep = dir.root();
  while (deep.string().size() < 3800) deep /= std::string(200, 'd');
  // Each step added a slash and 200 letters, so the path ends between 3800 and 4000 bytes. That is
  // within Linux's PATH_MAX of 4096, and no single name passes the usual limit of 255.
  std::filesystem::create_directories(deep);
  startWith(baseIni("", "Satellite Directory=" + deep.string() + "\n"));
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satelliteDirectory, deep.string());
  EXPECT_EQ(std::filesystem::current_path(), deep);
  EXPECT_TRUE(sink.logged("BBS Callsign set to SAT1-12"));
}

TEST_F(EventsTest, SatelliteWhoseFolderCannotBeEnteredIsNotWorked) {
  const auto file = dir.root() / "plain";
  ScratchDir::write(file, "not a folder");
  // The reasons are the system's own error texts. A path below a plain file gives "Not a
  // directory", not "No such file or directory", because the lookup already fails at the file.
  struct Case {
    std::string folder;
    const char* reason;
  } cases[] = {{(dir.root() / "gone").string(), "No such file or directory"},
               {file.string(), "Not a directory"},
               {(file / "below").string(), "Not a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Without this, lines logged for an earlier folder could satisfy or spoil the checks for this
    // one.
    sink.clear();
    host.titles.clear();
    startWith(baseIni("", "Satellite Directory=" + c.folder + "\n"));
    EXPECT_TRUE(sink.logged(std::string("Satellite SAT not worked: ") + c.reason, kRed));
    EXPECT_TRUE(sink.logged("Unable to change to the satellite directory " + c.folder, kRed));
    EXPECT_FALSE(engine->core.sessionOpen);
    EXPECT_EQ(engine->core.satellite, 0);
    EXPECT_EQ(engine->serial.port, nullptr);
    EXPECT_FALSE(host.menusEnabled);
    EXPECT_TRUE(host.titles.empty());
    EXPECT_FALSE(sink.logged("BBS Callsign set to SAT1-12"));
  }
}

// A folder the engine can enter but not write in is worked, and said at once.
TEST_F(EventsTest, SatelliteFolderThatCannotBeWrittenIsSaidAtTheStart) {
  const auto folder = dir.root() / "ro";
  std::filesystem::create_directories(folder);
  const std::string ini = baseIni("", "Satellite Directory=" + folder.string() + "\n");
  ScratchDir::write(dir.ini(), ini);  // the other user cannot write it
  ASSERT_EQ(::chmod(dir.root().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.ini().c_str(), 0644), 0);
  // Read and search stay allowed, so the folder can be entered but no file can be created in it.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // The start is inside the lambda so that it runs under the rights of the user the check is made
  // for.
  const auto saidAtTheStart = [&] {
    startWith(ini);
    return engine->core.sessionOpen &&
           sink.logged("Cannot write in the satellite directory: Permission denied", kRed) &&
           sink.logged("Nothing heard is kept in " + folder.string(), kRed);
  };
  // Root is not held back by missing write bits, so a check made as root would find the folder
  // writable.
  EXPECT_TRUE(holdsForAnotherUser(saidAtTheStart));
  ::chmod(folder.c_str(), 0755);
}

TEST_F(EventsTest, UnknownOrMissingNameStartsWithoutASession) {
  for (const char* name : {"", "OTHER"}) {
    SCOPED_TRACE(name);
    makeEngine(baseIni());
    host.titles.clear();
    startEngine(*engine, name);
    EXPECT_EQ(engine->core.satellite, 0);
    EXPECT_FALSE(engine->core.sessionOpen);
    EXPECT_EQ(engine->serial.port, nullptr);
    EXPECT_TRUE(host.titles.empty());
    // The poll timer belongs to the engine's start, not to a session, so it runs here too.
    EXPECT_TRUE(timers.isRunning(timer_id::kPoll));
  }
}

TEST_F(EventsTest, StartUpErrorsAreLoggedAndTheEngineRunsOn) {
  // The empty "Bdcst Callsign=" still counts as the first match, so it hides the default SAT1-11
  // further down.
  const std::string ini = baseIni("", "BBS Callsign=TOOLONGCALL\nBdcst Callsign=\n");
  std::string bad = ini;
  // 14 is the length of "Callsign=G0ABC". An SSID may only be 0 to 15, so -99 cannot be encoded.
  bad.replace(bad.find("Callsign=G0ABC"), 14, "Callsign=G0ABC-99");
  refusing.refused = {timer_id::kPoll};
  startWith(bad);
  EXPECT_TRUE(sink.logged("Error setting MYCALL", kRed));
  EXPECT_TRUE(sink.logged("Error setting the BBS callsign", kRed));
  EXPECT_TRUE(sink.logged("Error setting the broadcast callsign", kRed));
  EXPECT_TRUE(sink.logged("Error starting timer. Auto save will not work.", kRed));
  EXPECT_TRUE(engine->core.sessionOpen);
}

TEST_F(EventsTest, OwnCallsignRefusedByTheLink) {
  // G0ABC itself is well formed, so the error can only come from the hook's refusal.
  hooks.ownCallsignOk = false;
  startWith(baseIni());
  EXPECT_TRUE(sink.logged("Error setting MYCALL", kRed));
}

TEST_F(EventsTest, FailedRequestTableStopsTheSessionStart) {
  struct NoTable : ReceptionHooks {
    bool obtainRequestTable(Engine&) override { return false; }
  } noTable;
  makeEngine(baseIni());
  // Takes openPort from the engine that makeEngine built, so this must come before that engine is
  // replaced.
  EngineWiring w{sink, host, refusing, timers, platform::Profile(dir.ini()), engine->openPort, &noTable, &hooks, &hooks};
  engine = std::make_unique<Engine>(std::move(w));
  startEngine(*engine, "SAT");
  EXPECT_TRUE(sink.logged("Memory Allocation Error - LIST", kRed));
  // The session already counts as open when the table is asked for, but the port is opened only
  // afterwards and so stays null.
  EXPECT_TRUE(engine->core.sessionOpen);
  EXPECT_EQ(engine->serial.port, nullptr);
}

TEST_F(EventsTest, AutoSaveClosesOnlyAfterAFrameWasHeard) {
  startWith(baseIni());
  // Two days without a frame: the "never" time keeps the time-out from firing.
  timers.advance(2 * 86400 * 1000ull);
  EXPECT_EQ(host.closesPosted, 0);
  receive(kissFrame(ax25Frame("QST-1", "N0CALL", 0xF0, {})));
  const std::uint64_t heardMs = timers.nowMs();
  timers.advance(86400 * 1000ull - 1);
  EXPECT_EQ(host.closesPosted, 0);
  // The day runs out after one more millisecond, but the close waits for the next poll, at most 3
  // s later; the extra second allows for times kept in whole seconds.
  timers.advance(3000 + 1000);
  EXPECT_EQ(host.closesPosted, 1);
  // The recording host does not carry out the close, so a poll timer left running could post it
  // again.
  EXPECT_FALSE(timers.isRunning(timer_id::kPoll));
  EXPECT_GT(timers.nowMs() - heardMs, 86400 * 1000ull);
}

TEST_F(EventsTest, AutoSaveMinutesFromTheSettings) {
  startWith(baseIni("", "Auto Save=2\n"));
  timers.advance(5000);  // the TNC becoming ready forgets earlier frames
  receive(kissFrame(ax25Frame("QST-1", "N0CALL", 0xF0, {})));
  // The frame came 5 s after the start, so the deadline is at 125 s. The last poll so far was at
  // 123 s; the next, at 126 s, posts the close.
  timers.advance(120 * 1000);
  EXPECT_EQ(host.closesPosted, 0);
  timers.advance(3000);
  EXPECT_EQ(host.closesPosted, 1);
}

TEST_F(EventsTest, LongTimeOutsNeitherFireAtOnceNorFromNever) {
  // 4000 minutes is 240,000 s: added to the "never" time in 32 bits it
  // wrapped to a deadline long past.
  struct Case {
    const char* keys;
    bool hear;  // a frame is heard once the TNC is ready
  } cases[] = {{"Auto Save=4000\n", false}, {"Auto Save=4000\n", true}, {"Inactivity=4000\n", false}};
  // A directory still out of date would hold back the inactivity close and hide a wrong deadline.
  hooks.upToDate = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.hear ? "heard" : "never heard"));
    host.closesPosted = 0;
    // Without the SMACK probe nothing is transmitted, so lastActivity stays at kNeverTime.
    startWith(baseIni("Test SMACK=0\n", c.keys));
    timers.advance(5000);
    if (c.hear) receive(kissFrame(ax25Frame("QST-1", "N0CALL", 0xF0, {})));
    const std::int32_t active = engine->core.lastActivity;
    timers.advance(3 * 3000);
    EXPECT_EQ(host.closesPosted, 0);
    // 4000 minutes are 240,000 s. A frame heard at 5 s has its deadline at 240,005 s, and this
    // advance ends at 240,014 s, with polls in between.
    timers.advance(240000ull * 1000);
    // Only the time-out of a frame really heard runs out; with nothing sent
    // and no command the inactivity clock stays at "never".
    EXPECT_EQ(host.closesPosted, c.hear ? 1 : 0);
    EXPECT_EQ(active, kNeverTime);
  }
}

TEST_F(EventsTest, InactivityClosesOnlyWhenNothingIsLeftToDo) {
  struct Case {
    const char* what;
    bool upToDate;
    std::uint32_t fill;
    const char* uploadFile;
    bool closes;
  } cases[] = {
      {"all done", true, 0, nullptr, true},
      {"directory not up to date", false, 0, nullptr, false},
      {"a file to fill", true, 0x1234, nullptr, false},
      {"an upload waiting", true, 0, "1.OUT", false},
      {"a pending upload", true, 0, "x.pul", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.closesPosted = 0;
    hooks.upToDate = c.upToDate;
    hooks.fillTarget = c.fill;
    // Removes the upload file of the case before, which would otherwise keep this one from
    // closing.
    for (const auto& e : std::filesystem::directory_iterator(dir.sat())) std::filesystem::remove(e.path());
    if (c.uploadFile) ScratchDir::write(dir.sat() / c.uploadFile, "x");
    startWith(baseIni("", "Inactivity=1\n"));
    timers.advance(5000);  // the SMACK probe is a transmission: it counts as activity
    const auto active = engine->core.lastActivity;
    EXPECT_EQ(active, static_cast<std::int32_t>(engine->now()));
    timers.advance(60 * 1000);
    EXPECT_EQ(host.closesPosted, 0);
    timers.advance(3000);
    EXPECT_EQ(host.closesPosted, c.closes ? 1 : 0);
    // Otherwise the wait starts again.
    if (!c.closes) EXPECT_GT(engine->core.lastActivity, active + 60);
  }
}

TEST_F(EventsTest, CloseWithoutSessionDestroysTheWindowAfter175ms) {
  makeEngine(baseIni());
  startEngine(*engine, "");
  // Only arranges the end: the window goes when a timer runs out, so nothing is destroyed until
  // virtual time moves.
  onClose(*engine);
  timers.advance(174);
  EXPECT_EQ(host.destroyed, 0);
  timers.advance(1);
  EXPECT_EQ(host.destroyed, 1);
}

TEST_F(EventsTest, CloseEndsTheSessionStopsItsTimersAndStartsPostie) {
  startWith(baseIni("", "Run Postie=1\n"));
  onClose(*engine);
  EXPECT_FALSE(engine->core.sessionOpen);
  EXPECT_EQ(engine->core.satellite, 0);
  for (int id : {timer_id::kPoll, timer_id::kTncReady, timer_id::kAutoRequest, timer_id::kUploadStart})
    EXPECT_FALSE(timers.isRunning(id)) << id;
  EXPECT_EQ(host.started, std::vector<std::string>{"POSTIE.EXE S~SAT F~*.DL"});
}

TEST_F(EventsTest, MenuCommandsStartProgramsAndPostTheClose) {
  startWith(baseIni());
  onCommand(*engine, command_id::kSendMsg);
  onCommand(*engine, command_id::kDirectory);
  EXPECT_EQ(host.started, (std::vector<std::string>{"QUILL.EXE S~SAT", "CABINET.EXE SAT"}));
  // The exit command posts a close and no more; ending the session is left to onClose.
  onCommand(*engine, command_id::kExit);
  EXPECT_EQ(host.closesPosted, 1);
}

TEST_F(EventsTest, ReceiveNoticesAreIgnoredWhileLeaving) {
  startWith(baseIni("Test SMACK=0\n"));
  timers.advance(5000);
  onClose(*engine);
  port->input.assign({0xC0, 0x00, 0x01, 0x02, 0xC0});
  onReceiveNotice(*engine);
  // All five bytes are still queued, so the notice returned without reading the port.
  EXPECT_EQ(port->input.size(), 5u);
}

}  // namespace
}  // namespace corvan::engine::test
