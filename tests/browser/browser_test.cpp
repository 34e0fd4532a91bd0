// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/browser.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <corvan/platform/memory.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "browser_fakes.h"
#include "core/store_loader.h"
#include "store_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;
namespace msg = shared::messages;
using fixture::FixtureEntry;
using testing::FakeEngine;
using testing::FakeHost;
using testing::Sent;

// Exercises the Browser logic without a window, against a fake engine, a fake host and a clock
// with a fixed start. Each test creates a Browser from the settings file, loads satellites by
// zero-based index, and then checks the directory, the messages sent and the files left behind.
// The recurring question is who owns the request table: a table of the browser's own is written to
// TAVO.INF when it is given up, while one borrowed from the engine is handed back unwritten.
// Closing or changing satellite is what triggers this.
class BrowserSession : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fixture::freshFolder("session");
    runtime = root / "run";
    fs::create_directories(runtime);
    setenv("CORVAN_RUNTIME", runtime.c_str(), 1);
    sat1 = root / "ao16";
    sat2 = root / "uo22";
    fs::create_directories(sat1 / "msg");
    fs::create_directories(sat2);
    ini = root / "CORVAN.INI";
    std::ofstream(ini) << "[Station]\nCallsign=G4KLX\n"
                       << "[General]\nSatellites=2\n"
                       << "[Cabinet]\nMark Never=1\n"
                       << "[Satellite 1]\nName=AO-16\nSatellite Directory=" << sat1.string()
                       << "\nMessage Directory=" << (sat1 / "msg").string() << "\nMy Message Directory=\n"
                       << "[Satellite 2]\nName=UO-22\nSatellite Directory=" << sat2.string() << "\n";
    FixtureEntry a, b;
    a.fileNumber = 0x100;
    b.fileNumber = 0x200;
    // The first satellite has two entries and the second has one, so the directory size tells
    // which of them is loaded.
    fixture::writeStoreFile(sat1, 0, std::vector{a, b});
    fixture::writeStoreFile(sat2, 0, std::vector{a});
    saved = fs::current_path();
  }
  // Leaves the satellite folder before the tree is deleted.
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(root);
  }
  // Reads the settings file anew, so a test can change it before this call. The engine, host and
  // clock are the fixture's own and are shared by all browsers a test makes.
  std::unique_ptr<Browser> make() {
    return std::make_unique<Browser>(platform::Profile(ini), engine, host, clock);
  }

  fs::path root, runtime, sat1, sat2, ini, saved;
  FakeEngine engine;
  FakeHost host;
  // The fixed start value lets a test predict the time stamp of a status change.
  platform::VirtualTimers clock{1700000000u};
};

TEST_F(BrowserSession, LoadWithoutEngineOwnsTheTableFromTavoInf) {
  // TAVO.INF with one record for 0x200: PRIORITY, requested, changed.
  std::vector<std::uint8_t> inf(9000, 0);
  // A record begins with the file number, low byte first: 0x00, 0x02 is 0x200. The time stamp
  // follows at byte 4 and the status at byte 8.
  inf[0] = 0x00;
  inf[1] = 0x02;
  inf[4] = 5;
  // 0x99 is 0x80 for changed, 0x10 for requested and 9 for the kind of request.
  inf[8] = 0x99;
  fixture::writeBytes(sat1 / "TAVO.INF", inf);
  auto b = make();
  EXPECT_EQ(b->loadSatelliteDirectory(0), LoadOutcome::Loaded);
  EXPECT_TRUE(b->table().owned());
  EXPECT_EQ(b->lookupStatus(0x200), 0x99);
  EXPECT_EQ(b->lookupStatus(0x100), 0x04);  // no record: GRAB
  EXPECT_EQ(host.title, "Cabinet [AO-16]");
  EXPECT_EQ(host.events.back(), "view Changes to the directory");
  EXPECT_EQ(b->directory().size(), 2u);

  b->SetFileStatus(0x100, shared::request_status::kNever);
  b->close();
  // Written back with the changed flags cleared.
  const auto back = readWholeFile(sat1 / "TAVO.INF");
  ASSERT_TRUE(back && back->size() == 9000u);
  // Saving drops the 0x80 flag: 0x99 becomes 0x19. The same happens to the new record for 0x100,
  // which was marked during the session and is stored as 0x01.
  EXPECT_EQ((*back)[8], 0x19);
  auto rec = shared::lookupRequestRecord(*back, 0x100);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->status, 0x01);
  EXPECT_EQ(rec->timeStamp, 1700000000u);
}

TEST_F(BrowserSession, EngineTableIsUsedAndHandedBackWithoutWriting) {
  const auto engineBlock = platform::globalAlloc(9000);
  ASSERT_NE(engineBlock, 0u);
  {
    // The inner block releases the lock before the browser gets to work with the table.
    auto lock = platform::globalLock(engineBlock);
    shared::SetFileStatus(lock->bytes(), 0x100, shared::request_status::kMine, 10);
  }
  engine.runningFor = "AO-16";
  // Just the request for the table is answered with the block's handle; any other message gets 0.
  engine.answer = [&](std::uint32_t m) { return m == msg::kGetRequestTable ? std::int32_t(engineBlock) : 0; };
  auto b = make();
  ASSERT_EQ(b->loadSatelliteDirectory(0), LoadOutcome::Loaded);
  EXPECT_FALSE(b->table().owned());
  EXPECT_EQ(b->table().handle(), engineBlock);
  EXPECT_EQ(b->lookupStatus(0x100), 0x80 | 0x10 | 10);
  // The engine is told to flush before the title changes and the table is asked for.
  EXPECT_EQ(engine.sent, (std::vector<Sent>{{"AO-16", msg::kFlushDirectory}, {"AO-16", msg::kGetRequestTable}}));

  b->close();
  // A borrowed table is given back by message. No TAVO.INF appears, because saving it is left to
  // the engine.
  EXPECT_EQ(engine.sent.back(), (Sent{"AO-16", msg::kReleaseRequestTable}));
  EXPECT_FALSE(fs::exists(sat1 / "TAVO.INF"));
  EXPECT_NE(platform::globalSize(engineBlock), 0u);  // still the engine's
  // The test plays the engine here, so it has to free the block itself.
  platform::globalFree(engineBlock);
}

TEST_F(BrowserSession, SatelliteChangeHandsOverToTheEngineOfTheTableHeld) {
  engine.runningFor = "AO-16";
  auto b = make();
  b->loadSatelliteDirectory(0);  // the engine answers 0: our own table
  ASSERT_TRUE(b->table().owned());
  // Drops the messages of the first load, so that the hand-over alone remains to be compared.
  engine.sent.clear();
  b->loadSatelliteDirectory(1);
  // UO-22 has no engine; the AO-16 engine, which may use our block, is told.
  EXPECT_EQ(engine.sent, (std::vector<Sent>{{"AO-16", msg::kReleaseRequestTable}}));
  // The table for AO-16 is saved when the satellite changes, while the one for UO-22 is in use and
  // reaches its file at close().
  EXPECT_TRUE(fs::exists(sat1 / "TAVO.INF"));
  EXPECT_FALSE(fs::exists(sat2 / "TAVO.INF"));
  EXPECT_EQ(b->folder(), fs::canonical(sat2));
  EXPECT_EQ(b->directory().size(), 1u);
  b->close();
  EXPECT_TRUE(fs::exists(sat2 / "TAVO.INF"));
}

TEST_F(BrowserSession, MissingFolderAndMissingStore) {
  std::ofstream(ini, std::ios::app) << "[Satellite 3]\nName=NONE\nSatellite Directory=" << (root / "gone").string()
                                    << "\n";
  {
    std::ofstream f(ini, std::ios::app);
  }
  // The added section counts only once the number of satellites is raised from 2 to 3.
  platform::Profile(ini).writeInt("General", "Satellites", 3);
  // The folder stays but has no store file, which must be told apart from a folder that is
  // missing.
  fs::remove(sat2 / "TAVO0000.PFH");
  auto b = make();
  b->loadSatelliteDirectory(0);
  host.events.clear();
  // The index starts at 0, so 2 means [Satellite 3]. The title changes and the old directory is
  // cleared before the folder is found to be missing.
  EXPECT_EQ(b->loadSatelliteDirectory(2), LoadOutcome::MissingFolder);
  EXPECT_EQ(host.events, (std::vector<std::string>{"title Cabinet [NONE]", "cleared",
                                                   "warning --ERROR--: Satellite Directory NOT FOUND", "views off"}));
  EXPECT_TRUE(fs::exists(sat1 / "TAVO.INF"));  // handed over on the way
  host.events.clear();
  EXPECT_EQ(b->loadSatelliteDirectory(1), LoadOutcome::NoStoreFiles);
  // After a missing folder there is nothing to hand over or clear.
  EXPECT_EQ(host.events, (std::vector<std::string>{"title Cabinet [UO-22]",
                                                   "warning TAVO: There are no PFH files to load", "views off"}));
}

TEST_F(BrowserSession, StartWithACommandLine) {
  struct Case {
    std::string line;
    bool named;
    std::string title;
  };
  // A name matches in any letter case and selects the satellite. Text that matches none becomes
  // the window title as it stands.
  const Case cases[] = {
      {"uo-22", true, "Cabinet [UO-22]"},
      {"FO-20", false, "FO-20"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // Reset so that a title left by the previous case can't satisfy this one.
    host.title.clear();
    auto b = make();
    EXPECT_EQ(b->startWith(c.line), c.named) << c.line;
    EXPECT_EQ(host.title, c.title) << c.line;
  }
}

TEST_F(BrowserSession, DiskMarksFromMessageFolderAndEmptyDirectoryChoosesAllFiles) {
  // The file may be empty: its name alone sets the disk mark. 200 is the file number in
  // hexadecimal.
  fixture::writeBytes(sat1 / "msg" / "200.MSG", {});
  auto b = make();
  b->loadSatelliteDirectory(0);
  EXPECT_EQ(b->directory().find(0x200)->diskMark, 1);
  EXPECT_EQ(b->directory().find(0x100)->diskMark, 0);

  // A store file of zero length counts as present but yields no entries, so the load goes on and
  // picks "All files" instead of the view of changes.
  fixture::writeBytes(sat2 / "TAVO0000.PFH", {});
  b->loadSatelliteDirectory(1);
  EXPECT_EQ(host.events.back(), "view All files");
}

shared::DirEntryBlock block(std::uint32_t number, std::string destination, std::uint8_t type) {
  shared::DirEntryBlock d;
  d.fileNumber = number;
  d.destination = std::move(destination);
  d.fileType = type;
  d.source = "G0ABC";
  d.title = "Hello";
  d.fileName = "HELLO.TXT";
  d.fileSize = 777;
  return d;
}

TEST_F(BrowserSession, LiveEntriesByPayloadAndByBlock) {
  auto b = make();
  b->loadSatelliteDirectory(0);
  const auto before = b->statistics().loaded;
  struct Case {
    shared::DirEntryBlock entry;
    bool added;
  };
  // Type 0 is taken whatever the destination. The entries of types 1 and 2 need the station's
  // callsign in the destination, so G9XYZ and an empty one are refused.
  const Case cases[] = {
      {block(0x300, "G4KLX", 2), true},
      {block(0x301, "G9XYZ", 2), false},
      {block(0x302, "", 1), false},  // an empty destination does not hold the callsign
      {block(0x303, "", 0), true},
      {block(0x100, "ALL", 0), false},  // already loaded: the first stays
  };
  for (const auto& c : cases) {
    const auto bytes = shared::encodeDirEntryBlock(c.entry);
    b->handleMessage(msg::kNewDirEntry, 0, 0, bytes);
  }
  for (const auto& c : cases) {
    // 0x100 was there from the load, so finding it says nothing about the message.
    if (c.entry.fileNumber == 0x100) continue;
    EXPECT_EQ(b->directory().find(c.entry.fileNumber) != nullptr, c.added) << std::hex << c.entry.fileNumber;
  }
  // The stored entry has no title and the block says "Hello", so a missing title proves that the
  // first entry was kept.
  EXPECT_EQ(b->directory().find(0x100)->title, std::nullopt);
  // The three are 0x300, 0x303 and the repeated 0x100; the two refused entries are not counted.
  EXPECT_EQ(b->statistics().loaded, before + 3);  // the duplicate is counted
  const auto* live = b->directory().find(0x303);
  // An empty destination in the block becomes an absent value, not an empty string.
  EXPECT_EQ(live->destination, std::nullopt);
  EXPECT_EQ(live->title, "Hello");
  EXPECT_EQ(live->fileSize, 777u);

  // A shared block named by handle is read and freed.
  const auto h = platform::globalAlloc(shared::kDirEntryBlockSize);
  {
    auto lock = platform::globalLock(h);
    const auto bytes = shared::encodeDirEntryBlock(block(0x400, "G4KLX", 0));
    std::copy(bytes.begin(), bytes.end(), lock->data());
  }
  // With no payload, the last number is taken as the handle of a shared block. The receiver frees
  // it, so its size reads 0 afterwards.
  b->handleMessage(msg::kNewDirEntry, 0, static_cast<std::int32_t>(h), {});
  EXPECT_NE(b->directory().find(0x400), nullptr);
  EXPECT_EQ(platform::globalSize(h), 0u);
}

TEST_F(BrowserSession, MessageFiledDeletedAndTableMessages) {
  auto b = make();
  b->loadSatelliteDirectory(0);
  // Set by hand so that the reset to 0 on filing can be seen.
  b->directory().find(0x100)->percent = 40;
  b->handleMessage(msg::kMessageFiled, 0, 0x100, {});
  EXPECT_EQ(b->directory().find(0x100)->diskMark, 1);
  EXPECT_EQ(b->directory().find(0x100)->percent, 0);
  b->handleMessage(msg::kMessageDeleted, 0, 0x100, {});
  EXPECT_EQ(b->directory().find(0x100)->diskMark, 0);
  EXPECT_EQ(b->lookupStatus(0x100), 0x81);  // Mark Never is on

  // An engine may ask for the table too; the answer is the handle of the block in use, passed as a
  // signed number and cast back here.
  const auto mine = b->handleMessage(msg::kGetRequestTable, 0, 0, {});
  EXPECT_EQ(static_cast<platform::BlockHandle>(mine), b->table().handle());
  b->handleMessage(msg::kReleaseRequestTable, 0, 0, {});  // owner already: nothing changes
  EXPECT_EQ(b->table().handle(), static_cast<platform::BlockHandle>(mine));
}

TEST_F(BrowserSession, ReleaseFromTheEngineTakesAPrivateCopy) {
  const auto engineBlock = platform::globalAlloc(9000);
  {
    auto lock = platform::globalLock(engineBlock);
    shared::SetFileStatus(lock->bytes(), 0x200, shared::request_status::kAuto, 10);
  }
  engine.runningFor = "AO-16";
  engine.answer = [&](std::uint32_t m) { return m == msg::kGetRequestTable ? std::int32_t(engineBlock) : 0; };
  auto b = make();
  b->loadSatelliteDirectory(0);
  // The engine announces that its table is going away, so the browser has to copy the contents
  // into a block of its own while the old one still exists.
  b->handleMessage(msg::kReleaseRequestTable, 0, 0, {});
  EXPECT_TRUE(b->table().owned());
  EXPECT_NE(b->table().handle(), engineBlock);
  // Freed before the next lookup, which can then succeed only from the copy.
  platform::globalFree(engineBlock);  // the engine lets go of its block
  EXPECT_EQ(b->lookupStatus(0x200), 0x98);
  engine.runningFor.clear();
  b->close();
  // The copy now belongs to the browser and is saved at close(), where 0x98 loses its 0x80 flag
  // and becomes 0x18.
  EXPECT_EQ(shared::lookupStatusByte(*readWholeFile(sat1 / "TAVO.INF"), 0x200), 0x18);
}

TEST_F(BrowserSession, FileInformationTexts) {
  FixtureEntry e;
  e.fileNumber = 0x500;
  e.destination = "G4KLX";
  e.source = "G0ABC";
  e.title = "Keps";
  e.fileSize = 4242;
  e.fileType = 8;
  fixture::writeStoreFile(sat1, 1, std::vector{e});
  auto b = make();
  b->loadSatelliteDirectory(0);
  // Each pair is a control id and the text for it, in this order. The size is plain decimal, and
  // the type number is padded to three places before its description.
  EXPECT_EQ(b->fileInformationTexts(0x500),
            (std::vector<std::pair<int, std::string>>{{120, "G4KLX"},
                                                      {121, "G0ABC"},
                                                      {122, "Keps"},
                                                      {101, "4242"},
                                                      {123, "  8 Keplerian Elements - NASA Format"}}));
  // An unknown number gives an empty list, not a list of blank texts.
  EXPECT_TRUE(b->fileInformationTexts(0x999).empty());
}

}  // namespace
}  // namespace corvan::browser
