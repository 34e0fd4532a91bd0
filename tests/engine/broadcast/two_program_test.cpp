// SPDX-License-Identifier: GPL-3.0-or-later
// The engine and a stand-in browser, two processes, share the request table
// over the real program bus and a real shared block.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/memory.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "broadcast/checkpoint.h"
#include "broadcast/directory.h"
#include "broadcast/platform_bus.h"
#include "broadcast/program_messages.h"
#include "broadcast/request_table.h"
#include "reception_fixture.h"

// Checks how the request table is shared, handed over and saved when the engine and a spawned
// browser process come and go in different orders. The test process plays the engine: it registers
// a bus endpoint that answers through handleProgramMessage, while the child is driven by numbered
// messages and its replies are compared with the engine's own view. Whichever side opens first
// owns the table and the other joins it. When the owner leaves or dies, the survivor carries on
// with a copy, and the last one out writes TAVO.INF. Waiting has to pump Qt events, as the
// engine's side of the bus runs in this same process.
extern char** environ;

namespace corvan::engine::test {
namespace {

namespace rs = shared::request_status;

// Qt keeps references to argc and argv for the life of the application object, so both are static.
// The object is created on the first call and shared by the tests; it is not deleted, which keeps
// it out of static destruction.
QCoreApplication& qtApp() {
  static int argc = 1;
  static char name[] = "two_program_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

class TwoProgramTest : public ReceptionTest {
 protected:
  void SetUp() override {
    qtApp();
    ReceptionTest::SetUp();
    // Wires the reception again after the base fixture, so that the engine talks over the real
    // program bus from here on.
    wireReception(*engine, &platformBus, &policy);
  }
  // The endpoint goes first because its handler uses the engine. A child that browserEnded has
  // already reaped is -1 by now, so only one still running after a failed or cut-short test is
  // killed and waited for.
  void TearDown() override {
    endpoint.reset();
    if (child > 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }
  // The engine's window on the bus, answering through the engine's handler.
  void registerEngine() {
    endpoint = std::make_unique<platform::BusEndpoint>("TAVO:MAIN", "TAVO [SAT]", [this](const platform::BusMessage& m) {
      return handleProgramMessage(*engine, m.msg, m.wParam, m.lParam).value_or(0);
    });
    ASSERT_TRUE(endpoint->isRegistered());
  }
  void startBrowser() {
    const std::string program = std::string(CORVAN_BIN_DIR) + "/engine_broadcast_browser_standin";
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>("SAT"), nullptr};
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, args, environ), 0);
    // posix_spawn returns before the child has done anything, so messages can go out only once its
    // window can be found on the bus.
    ASSERT_TRUE(waitFor([] { return platform::findWindow("Cabinet", "Cabinet [SAT]").has_value(); }));
  }
  // Polls every 5 ms for at most 10 seconds. The events are processed between polls so that
  // messages from the browser get handled while the test waits; a plain sleep would leave them
  // lying.
  template <typename F>
  bool waitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Sends one message to the browser and returns its reply, or -1 when no browser window is found.
  std::int32_t browser(std::uint32_t m, std::uint32_t w = 0, std::int32_t l = 0) {
    auto to = platform::findWindow("Cabinet", "Cabinet [SAT]");
    return to ? platform::sendMessage(*to, platform::BusMessage{m, w, l, {}}) : -1;
  }
  // Doesn't block: WNOHANG makes waitpid return 0 while the child runs. Once true, child is -1 and
  // must not be asked about again, because waitpid takes -1 to mean any child.
  bool browserEnded() {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != child) return false;
    child = -1;
    return true;
  }
  shared::RequestTableStorage tavoInf() {
    shared::RequestTableStorage t{};
    shared::readTavoInf(dir.sat() / "TAVO.INF", t);
    return t;
  }

  PlatformProgramBus platformBus{3000};
  std::unique_ptr<platform::BusEndpoint> endpoint;
  pid_t child = -1;
};

TEST_F(TwoProgramTest, EngineFirstBrowserJoinsAndKeepsACopyWhenTheEngineLeaves) {
  registerEngine();
  open();
  ASSERT_TRUE(engine->broadcast.table.owner);
  SetRequestStatus(*engine, 0x55, rs::kMine);
  startBrowser();

  // The same handle on both sides shows that the browser joined the engine's block and made none
  // of its own.
  EXPECT_EQ(browser(0x600), static_cast<std::int32_t>(engine->broadcast.table.handle));
  EXPECT_EQ(browser(0x601, 0x55) & rs::kCodeMask, rs::kMine);
  EXPECT_EQ(browser(0x602, 0x66, rs::kAuto), 1);
  // Written by the browser and read here directly, with no message to the engine in between, as
  // both use the one block.
  EXPECT_EQ(lookupRequest(*engine, 0x66)->status & rs::kCodeMask, rs::kAuto);

  close();  // the browser copies, then TAVO.INF is written and our block freed
  EXPECT_EQ(browser(0x604), 1);
  // The engine's block is gone by now, so this answer comes from the copy the browser made.
  EXPECT_EQ(browser(0x601, 0x66) & rs::kCodeMask, rs::kAuto);
  const auto saved = tavoInf();
  EXPECT_EQ(shared::lookupStatusByte(saved, 0x55) & rs::kCodeMask, rs::kMine);
  EXPECT_EQ(shared::lookupStatusByte(saved, 0x66) & rs::kCodeMask, rs::kAuto);
  browser(0x603);
  EXPECT_TRUE(waitFor([&] { return browserEnded(); }));
}

TEST_F(TwoProgramTest, BrowserFirstEngineUsesItsTableAndTakesItOverWhenTheBrowserLeaves) {
  startBrowser();
  EXPECT_NE(browser(0x600), 0);
  EXPECT_EQ(browser(0x604), 1);
  EXPECT_EQ(browser(0x602, 0x77, rs::kPriority), 1);

  registerEngine();
  open();
  EXPECT_FALSE(engine->broadcast.table.owner);
  EXPECT_EQ(lookupRequest(*engine, 0x77)->status & rs::kCodeMask, rs::kPriority);
  SetRequestStatus(*engine, 0x88, rs::kAuto1);
  EXPECT_EQ(browser(0x601, 0x88) & rs::kCodeMask, rs::kAuto1);

  // The browser leaves first: we copy before it frees its block.
  browser(0x603);
  // The engine takes the table over while waitFor processes events, so ownership can be checked
  // only after this wait.
  EXPECT_TRUE(waitFor([&] { return browserEnded(); }));
  EXPECT_TRUE(engine->broadcast.table.owner);
  // Clears away any file the browser wrote on leaving, so that what is read below was saved by
  // close().
  std::filesystem::remove(dir.sat() / "TAVO.INF");
  close();
  const auto saved = tavoInf();
  EXPECT_EQ(shared::lookupStatusByte(saved, 0x77) & rs::kCodeMask, rs::kPriority);
  EXPECT_EQ(shared::lookupStatusByte(saved, 0x88) & rs::kCodeMask, rs::kAuto1);
}

TEST_F(TwoProgramTest, TableOfAKilledBrowserIsTakenOverAndSaved) {
  // Found at the next checkpoint of the pass, or at the latest at its end.
  for (const bool checkpoint : {true, false}) {
    SCOPED_TRACE(checkpoint ? "checkpoint" : "session end");
    // Each round starts without the file, or the second could pass on what the first one saved.
    std::filesystem::remove(dir.sat() / "TAVO.INF");
    startBrowser();
    const auto browserBlock = static_cast<platform::BlockHandle>(browser(0x600));
    EXPECT_EQ(browser(0x602, 0x77, rs::kPriority), 1);
    registerEngine();
    open();
    ASSERT_FALSE(engine->broadcast.table.owner);
    SetRequestStatus(*engine, 0x88, rs::kAuto1);
    SetRequestStatus(*engine, 0x99, rs::kDownloaded);

    ::kill(child, SIGKILL);
    // SIGKILL can't be caught, so the browser sends no leaving message and the engine has to find
    // out for itself.
    ASSERT_TRUE(waitFor([&] { return browserEnded(); }));
    if (checkpoint) {
      EXPECT_TRUE(checkpointReception(*engine));
      EXPECT_TRUE(engine->broadcast.table.owner);
      EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO.INF"));
      // Later statuses go into our own copy and out with the next save.
      SetRequestStatus(*engine, 0xAA, rs::kMine);
    }
    // In the round without a checkpoint this is where the loss is noticed, and the table must
    // still be taken over and saved.
    close();
    // Frees the name TAVO:MAIN before the next round; registerEngine builds the new endpoint
    // before it lets go of an old one.
    endpoint.reset();
    EXPECT_TRUE(sink.logged("Cabinet has gone: TAVO keeps the request table"));
    EXPECT_EQ(platform::globalSize(browserBlock), 0u) << "no browser is left to hold it";
    const auto saved = tavoInf();
    EXPECT_EQ(shared::lookupStatusByte(saved, 0x77) & rs::kCodeMask, rs::kPriority);
    EXPECT_EQ(shared::lookupStatusByte(saved, 0x88) & rs::kCodeMask, rs::kAuto1);
    EXPECT_EQ(shared::lookupStatusByte(saved, 0x99) & rs::kCodeMask, rs::kDownloaded);
    if (checkpoint) EXPECT_EQ(shared::lookupStatusByte(saved, 0xAA) & rs::kCodeMask, rs::kMine);
    // The log line is expected once per round, so the first round's must not satisfy the second.
    sink.lines.clear();
  }
}

TEST_F(TwoProgramTest, BrowserFirstAndEngineLeavingFirstWritesNoTavoInf) {
  startBrowser();
  browser(0x600);
  registerEngine();
  open();
  EXPECT_FALSE(engine->broadcast.table.owner);
  close();
  // The engine only joined the browser's table, so saving it is left to the owner, which is still
  // running.
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "TAVO.INF"));
  EXPECT_EQ(browser(0x604), 1);
  browser(0x603);
  EXPECT_TRUE(waitFor([&] { return browserEnded(); }));
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO.INF"));  // the last one out
}

TEST_F(TwoProgramTest, NewDirectoryEntriesArePostedToTheBrowser) {
  registerEngine();
  open();
  startBrowser();
  browser(0x600);
  EntrySpec e;
  e.fileNumber = 0x4321;
  processNewEntry(*engine, directoryHeader(e));
  // The entry is posted, not sent, so it may arrive after processNewEntry has returned; the
  // browser is asked until it reports the number.
  EXPECT_TRUE(waitFor([&] { return browser(0x606) == 0x4321; }));
  browser(0x603);
  EXPECT_TRUE(waitFor([&] { return browserEnded(); }));
}

TEST_F(TwoProgramTest, OutsideProgramsReachTheEngineOverTheBus) {
  namespace msg = shared::messages;
  registerEngine();
  open();
  engine->core.satellite = 4;
  startBrowser();
  // 0x605 has the browser pass the message on to the engine and hand back the answer, here the
  // satellite number set above.
  EXPECT_EQ(browser(0x605, msg::kCurrentSatellite, 0), 4);
  EXPECT_EQ(browser(0x605, msg::kRequestNow, 1000), 0);
  EXPECT_EQ(browser(0x605, msg::kRequestNow, 70000), 0);
  // A budget of 1000 is raised to 2048, while 70000 goes through as it is.
  EXPECT_EQ(policy.budgets, (std::vector<std::uint32_t>{2048, 70000}));
  EXPECT_EQ(engine->settings.eoqAction, 70000);  // wParam carried the value too
  EXPECT_EQ(browser(0x605, msg::kUploadQueued, 0), 0);
  EXPECT_EQ(policy.uploads, 1);
  browser(0x603);
  EXPECT_TRUE(waitFor([&] { return browserEnded(); }));
}

}  // namespace
}  // namespace corvan::engine::test
