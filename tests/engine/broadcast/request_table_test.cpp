// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <corvan/platform/memory.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "broadcast/directory.h"
#include "broadcast/outside_programs.h"
#include "broadcast/program_messages.h"
#include "broadcast/request_table.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

namespace msg = shared::messages;
namespace rs = shared::request_status;

// Checks how the engine obtains, shares and gives back the request table, a block of shared
// memory. After open() the table is either the engine's own, read from and saved to TAVO.INF, or
// the browser's, named in the fake bus's answer to kGetRequestTable. Tests change it through
// SetRequestStatus() and read it back through lookupRequest() or straight from the block. The rest
// covers messages from other programs, commands to Helmsman and the Postie command line.
class RequestTableTest : public ReceptionTest {
 protected:
  std::uint8_t statusByte(platform::BlockHandle h, std::uint32_t f) {
    // The block can be read only while the lock is held. If it cannot be locked, 0xFF comes back
    // and the comparison with an expected status fails.
    auto lock = platform::globalLock(h);
    return lock ? shared::lookupStatusByte(lock->bytes(), f) : 0xFF;
  }
  std::int32_t message(std::uint32_t m, std::uint32_t w = 0, std::int32_t l = 0) {
    // An unhandled message has no value; -12345 keeps that apart from a genuine reply of 0.
    return handleProgramMessage(*engine, m, w, l).value_or(-12345);
  }
};

TEST_F(RequestTableTest, OwnTableComesFromTavoInfAndGoesBackAtTheEnd) {
  shared::RequestTableStorage saved{};
  shared::SetRequestStatus(saved, 0x42, rs::kAuto, 5);
  // The lower-case name matters: close() must find this file and rewrite it, not create a second
  // one in capitals.
  writeFile(dir.sat() / "tavo.inf", shared::encodeTavoInf(saved, shared::ChangedFlag::Keep));
  open();
  // A copy of the handle is kept because close() sets the engine's field to 0, and the test still
  // has to ask whether the block was freed.
  const auto h = engine->broadcast.table.handle;
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(engine->broadcast.table.owner);
  EXPECT_EQ(statusByte(h, 0x42), rs::kAuto | rs::kRequestedFlag | rs::kChangedFlag);

  // A status for a new file takes the first free record with the time now.
  EXPECT_EQ(SetRequestStatus(*engine, 0x43, rs::kGrab), rs::kGrab);
  const auto rec = lookupRequest(*engine, 0x43);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->timeStamp, kNow);
  EXPECT_EQ(rec->status, 0x84);

  close();
  EXPECT_EQ(engine->broadcast.table.handle, 0u);
  EXPECT_EQ(platform::globalSize(h), 0u);  // freed
  // Written under the name found (case ignored), changed flags kept.
  const Bytes inf = readFile(dir.sat() / "tavo.inf");
  ASSERT_EQ(inf.size(), shared::kRequestTableSize);
  shared::RequestTableStorage back{};
  shared::decodeTavoInf(back, inf);
  EXPECT_EQ(shared::lookupStatusByte(back, 0x43), 0x84);
  EXPECT_EQ(SetRequestStatus(*engine, 0x44, rs::kGrab), 0);  // no table any more
}

TEST_F(RequestTableTest, AWantedFileLosingItsRecordIsLoggedOnce) {
  open();
  // Fills the table exactly, one record per file. No record is lost yet, so nothing may be logged.
  for (std::uint32_t n = 1; n <= shared::kRequestRecordCount; ++n) SetRequestStatus(*engine, n, rs::kAuto);
  EXPECT_TRUE(sink.lines.empty());
  // Each of these needs a record already in use, yet one line is logged for all three. File
  // numbers appear in hexadecimal.
  for (std::uint32_t n = 0x5001; n <= 0x5003; ++n) SetRequestStatus(*engine, n, rs::kMine);
  const auto* line = sink.find("Request table full: wanted file 1 forgotten for file 5001");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->colour, kRed);
  EXPECT_EQ(sink.lines.size(), 1u);
  // A new session may say it again.
  close();
  open();
  // The full table was saved by close() and read again by open(), so a single new file is enough
  // to push out a wanted one.
  SetRequestStatus(*engine, 0x6001, rs::kMine);
  EXPECT_EQ(sink.lines.size(), 2u);
}

TEST_F(RequestTableTest, BrowsersTableIsUsedAndNotSaved) {
  const platform::BlockHandle browserBlock = platform::globalAlloc(shared::kRequestTableSize);
  ASSERT_NE(browserBlock, 0u);
  // The window must be listed before open(), since the fake bus answers 0 for a window that does
  // not exist.
  bus.windows = {{"Cabinet", "Cabinet [SAT]"}};
  bus.answer = [&](const FakeBus::Sent& s) { return s.msg == msg::kGetRequestTable ? std::int32_t(browserBlock) : 0; };
  open();
  EXPECT_EQ(engine->broadcast.table.handle, browserBlock);
  EXPECT_FALSE(engine->broadcast.table.owner);
  SetRequestStatus(*engine, 0x77, rs::kPriority);
  // The mask removes the flag bits that are stored beside the code.
  EXPECT_EQ(statusByte(browserBlock, 0x77) & rs::kCodeMask, rs::kPriority);
  // Another program that asks is given the borrowed handle, so all work on the same block.
  EXPECT_EQ(message(msg::kGetRequestTable), static_cast<std::int32_t>(browserBlock));

  close();
  // For a borrowed table the engine sends one release message and neither saves nor frees the
  // block.
  ASSERT_EQ(bus.to(msg::kReleaseRequestTable).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "TAVO.INF"));
  EXPECT_EQ(platform::globalSize(browserBlock), shared::kRequestTableSize);  // still the browser's
  platform::globalFree(browserBlock);
}

TEST_F(RequestTableTest, BrowsersAnswerThatNamesNoTableIsNotTrusted) {
  bus.windows = {{"Cabinet", "Cabinet [SAT]"}};
  // A real block, but with 16 bytes too small for a table, so the engine must fall back on its
  // own.
  const platform::BlockHandle tiny = platform::globalAlloc(16);
  bus.answer = [&](const FakeBus::Sent&) { return std::int32_t(tiny); };
  open();
  EXPECT_NE(engine->broadcast.table.handle, tiny);
  EXPECT_TRUE(engine->broadcast.table.owner);
  platform::globalFree(tiny);
}

TEST_F(RequestTableTest, BrowserLeavingFirstLeavesUsWithOurOwnCopy) {
  const platform::BlockHandle browserBlock = platform::globalAlloc(shared::kRequestTableSize);
  bus.windows = {{"Cabinet", "Cabinet [SAT]"}};
  bus.answer = [&](const FakeBus::Sent& s) { return s.msg == msg::kGetRequestTable ? std::int32_t(browserBlock) : 0; };
  open();
  SetRequestStatus(*engine, 0x55, rs::kMine);
  // The notice has to arrive while the browser's block still exists, because the engine copies the
  // records out of it. Freeing the block afterwards shows that the copy stands alone.
  EXPECT_EQ(message(msg::kReleaseRequestTable), 0);
  platform::globalFree(browserBlock);
  bus.windows.clear();
  const auto own = engine->broadcast.table.handle;
  EXPECT_NE(own, browserBlock);
  EXPECT_TRUE(engine->broadcast.table.owner);
  EXPECT_EQ(lookupRequest(*engine, 0x55)->status & rs::kCodeMask, rs::kMine);
  // A second notice changes nothing: we own ours.
  message(msg::kReleaseRequestTable);
  EXPECT_EQ(engine->broadcast.table.handle, own);
  close();
  shared::RequestTableStorage back{};
  // The engine became the owner with its copy, so close() now saves the table, including the
  // status set while it was borrowed.
  ASSERT_TRUE(shared::readTavoInf(dir.sat() / "TAVO.INF", back));
  EXPECT_EQ(shared::lookupStatusByte(back, 0x55) & rs::kCodeMask, rs::kMine);
}

TEST_F(RequestTableTest, CopyOfABlockThatCannotBeLockedLeavesNoTable) {
  const platform::BlockHandle browserBlock = platform::globalAlloc(shared::kRequestTableSize);
  bus.windows = {{"Cabinet", "Cabinet [SAT]"}};
  bus.answer = [&](const FakeBus::Sent& s) { return s.msg == msg::kGetRequestTable ? std::int32_t(browserBlock) : 0; };
  open();
  platform::globalFree(browserBlock);  // gone before the notice
  message(msg::kReleaseRequestTable);
  // The handle must be 0 and not the stale one; lookups then find nothing and SetRequestStatus()
  // returns 0.
  EXPECT_EQ(engine->broadcast.table.handle, 0u);
  EXPECT_FALSE(lookupRequest(*engine, 1));
  EXPECT_EQ(SetRequestStatus(*engine, 1, rs::kAuto), 0);
}

TEST_F(RequestTableTest, ProgramMessages) {
  open();
  struct Case {
    std::uint32_t msg, wParam;
    std::int32_t lParam;
    std::optional<std::uint32_t> budget;
  };
  // The budget is raised to at least 2048: 1000 becomes 2048, while 2048 and 70000 pass unchanged.
  // The wParam becomes the eoqAction setting.
  const Case budgets[] = {{msg::kRequestNow, 1, 1000, 2048u}, {msg::kRequestNow, 2, 70000, 70000u},
                          {msg::kRequestNow, 3, 2048, 2048u}};
  for (const Case& c : budgets) {
    // Emptied for each case so that the comparison also proves exactly one request was made.
    policy.budgets.clear();
    EXPECT_EQ(message(c.msg, c.wParam, c.lParam), 0);
    EXPECT_EQ(engine->settings.eoqAction, static_cast<int>(c.wParam));
    EXPECT_EQ(policy.budgets, std::vector<std::uint32_t>{*c.budget});
  }

  // The clock advances in milliseconds while lastActivity counts seconds, hence kNow + 5.
  timers.advance(5000);
  EXPECT_EQ(message(msg::kUploadQueued), 0);
  EXPECT_EQ(engine->core.lastActivity, static_cast<std::int32_t>(kNow + 5));
  EXPECT_EQ(policy.uploads, 1);

  // Differs from the fixture's 1, so the reply must come from the current value.
  engine->core.satellite = 3;
  EXPECT_EQ(message(msg::kCurrentSatellite), 3);
  EXPECT_EQ(message(msg::kGetRequestTable), static_cast<std::int32_t>(engine->broadcast.table.handle));
  EXPECT_FALSE(handleProgramMessage(*engine, msg::kNewDirEntry, 0, 0));  // not the engine's

  // The flush request puts the store's appended bytes on disk.
  dirFrame(directoryFrame(0x20, 0x100, 0, kNow - 100, kNow - 50, directoryHeader({})));
  EXPECT_EQ(message(msg::kFlushDirectory), 0);
  // The file holds the bare header: the frame's leading fields and its two CRC bytes are not
  // stored.
  EXPECT_EQ(readFile(dir.sat() / "TAVO0000.PFH"), directoryHeader({}));
}

TEST_F(RequestTableTest, HelmsmanIsAddressedOnlyWhenItRuns) {
  selectUplink(*engine, 2);
  selectDownlink(*engine, 1);
  changeDownlinkOffset(*engine, 500);
  notifyKepsUpdated(*engine);
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_TRUE(bus.sent.empty());

  // Helmsman is found by window class alone, so the title does not matter.
  bus.windows = {{"Helmsman", "Any title"}};
  selectUplink(*engine, 2);
  selectDownlink(*engine, 1);
  changeDownlinkOffset(*engine, -500);
  changeDownlinkOffset(*engine, -500);  // unchanged: not sent again
  notifyKepsUpdated(*engine);
  EXPECT_TRUE(sink.logged("Selecting uplink 2"));
  EXPECT_TRUE(sink.logged("Selecting downlink 1"));
  EXPECT_TRUE(sink.logged("Changing D/L offset to -500Hz"));
  // Five calls give four messages, because the repeated offset is held back.
  ASSERT_EQ(bus.sent.size(), 4u);
  EXPECT_EQ(bus.sent[0].msg, 2031u);
  // The number travels as a character: 2 is sent as '2', which is 0x32.
  EXPECT_EQ(bus.sent[0].wParam, static_cast<std::uint32_t>('2'));
  EXPECT_EQ(bus.sent[1].msg, 2040u);
  EXPECT_EQ(bus.sent[1].wParam, static_cast<std::uint32_t>('1'));
  EXPECT_EQ(bus.sent[2].msg, 2039u);
  // The offset sits in the low 16 bits as two's complement, -500 being 0xFE0C, and needs the cast
  // to get its sign back.
  EXPECT_EQ(static_cast<std::int16_t>(bus.sent[2].wParam), -500);
  EXPECT_EQ(bus.sent[3].msg, 2037u);
  EXPECT_TRUE(bus.sent[3].posted);
  // The Keplerian notice is posted without a log line, so three lines remain.
  EXPECT_EQ(sink.lines.size(), 3u);

  // A new satellite starts from offset 0 again.
  resetDownlinkOffset(*engine);
  // The same offset goes out again because it now differs from the remembered 0.
  changeDownlinkOffset(*engine, -500);
  EXPECT_EQ(bus.to(2039).size(), 2u);
}

TEST(PostieCommand, ArgumentsSeparatedByABlank) {
  // Each argument is a letter, a tilde and its value. A wildcard is passed on unexpanded.
  EXPECT_EQ(postieCommandLine("AO-16", "1A.DL"), "POSTIE.EXE S~AO-16 F~1A.DL");
  EXPECT_EQ(postieCommandLine("AO-16", "*.DL"), "POSTIE.EXE S~AO-16 F~*.DL");
}

}  // namespace
}  // namespace corvan::engine::test
