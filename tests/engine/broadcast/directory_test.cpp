// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>

#include "broadcast/directory.h"
#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "broadcast/request_table.h"
#include "config/equations.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

// Feeds directory broadcast frames and whole entry headers to an engine built by the fixture, then
// checks the hole list, the numbered PFH store, the saved TAVO.DHL list, the operator's log and
// the messages on the bus. A test opens a session, sends its input and reads the outcome back from
// memory, from disk and from the recording sink. The files outlast build(), so a case that needs a
// fresh start removes them before open(). Holes are half-open while a frame's time span includes
// its last second, which explains the one-second differences in the expected values.
constexpr std::uint8_t kLast = 0x20;
constexpr std::uint8_t kNewest = 0x40;
// 129600 seconds are 36 hours, the age at which the hole of a directory with no saved list begins.
constexpr std::uint32_t kDefaultStart = ReceptionTest::kNow - 129600;

// Wraps the three things these tests repeat: sending an entry, reading the hole list and reading a
// store file back. With its default flags entry() sends a header as a complete one-frame entry at
// offset 0; tests of joining or rejection call dirFrame() directly instead.
class DirectoryTest : public ReceptionTest {
 protected:
  // One whole entry in one frame closing [tOld, tNew].
  void entry(const EntrySpec& e, std::uint32_t tOld, std::uint32_t tNew, std::uint8_t flags = kLast) {
    dirFrame(directoryFrame(flags, e.fileNumber, 0, tOld, tNew, directoryHeader(e)));
  }
  std::vector<Hole> holes() const { return engine->broadcast.directory.holes.holes(); }
  Bytes store(int n = 0) const { return readFile(dir.sat() / format("TAVO%04d.PFH", n)); }
  // Loads equations straight into the engine without a TAVO.EQN file; the empty callback drops the
  // reader's messages, so they cannot mix with the lines a test looks for in the sink.
  void equations(std::string_view text) {
    readEquationText(text, engine->broadcast.equations, [](Colour, std::string_view) {});
  }
};

TEST_F(DirectoryTest, FreshDirectoryStartsWithOneHoleOf36Hours) {
  open();
  EXPECT_EQ(holes(), (std::vector<Hole>{{kDefaultStart, kOpenEnd}}));
  EXPECT_EQ(sink.lastStatus(StatusPane::Directory), "DIR Old");
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "TAVO0000.PFH"));
}

TEST_F(DirectoryTest, EntriesNarrowTheHoleListAndAreStoredOnce) {
  struct Case {
    const char* what;
    std::uint32_t tOld, tNew;
    bool stored;
    std::vector<Hole> after;
    std::string status;
  };
  // The span kNow - 1000 to kNow - 500 inside the fresh hole leaves one hole ending at kNow -
  // 1000, which is exclusive, and one starting at kNow - 499, the second after the span. The first
  // case overlaps only the front of the hole, so its start moves from kNow - 129600 to kNow -
  // 99999 and the count stays at one. A span that touches no hole, or runs backwards, changes
  // nothing and its entry is not stored.
  const Case cases[] = {
      {"front of the fresh hole", kNow - 200000, kNow - 100000, true, {{kNow - 100000 + 1, kOpenEnd}}, ""},
      {"older than the hole", kNow - 300000, kNow - 200000, false, {{kDefaultStart, kOpenEnd}}, ""},
      {"inside the hole", kNow - 1000, kNow - 500, true,
       {{kDefaultStart, kNow - 1000}, {kNow - 499, kOpenEnd}}, "DIR 2 holes"},
      {"backwards span", kNow - 500, kNow - 1000, false, {{kDefaultStart, kOpenEnd}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    // Without these removals open() would pick up the store and hole list of the previous case,
    // and the expected fresh hole would not be there.
    std::filesystem::remove(dir.sat() / "TAVO0000.PFH");
    std::filesystem::remove(dir.sat() / "TAVO.DHL");
    open();
    // Drops the status written by open(), so the check below sees only what the entry caused.
    sink.clear();
    EntrySpec e;
    entry(e, c.tOld, c.tNew);
    EXPECT_EQ(holes(), c.after);
    // Flushed before the store is read, so the comparison does not depend on when the entry's
    // bytes reach the disk.
    flushDirectoryStore(*engine);
    EXPECT_EQ(store(), c.stored ? directoryHeader(e) : Bytes{});
    // The file number is printed in hexadecimal, right-aligned to eight places, so 0x100 gives
    // five blanks and then 100. The g is the letter of an entry that no equation selects.
    EXPECT_EQ(sink.loggedPrefix("     100 g"), c.stored);
    EXPECT_EQ(sink.lastStatus(StatusPane::Directory), c.status);
    // The same entry again is known: nothing more is stored.
    entry(e, c.tOld, c.tNew);
    flushDirectoryStore(*engine);
    EXPECT_EQ(store().size(), c.stored ? directoryHeader(e).size() : 0u);
  }
}

// A header split at byte 200 is joined only if the next fragment starts exactly where the last one
// ended. The fragment at offset 150 is dropped without losing the 200 bytes already held, so the
// same data at offset 200 still completes the entry.
TEST_F(DirectoryTest, FragmentsJoinInOrderAndTooLongHeadersAreRefused) {
  open();
  EntrySpec e;
  e.title = std::string(250, 'T');
  const Bytes header = directoryHeader(e);
  ASSERT_GT(header.size(), 200u);
  const Bytes first(header.begin(), header.begin() + 200), rest(header.begin() + 200, header.end());
  dirFrame(directoryFrame(0, e.fileNumber, 0, kNow - 100, kNow - 50, first));
  dirFrame(directoryFrame(kLast, e.fileNumber, 150, kNow - 100, kNow - 50, rest));  // out of order: dropped
  flushDirectoryStore(*engine);
  EXPECT_TRUE(store().empty());
  dirFrame(directoryFrame(kLast, e.fileNumber, 200, kNow - 100, kNow - 50, rest));
  flushDirectoryStore(*engine);
  EXPECT_EQ(store(), header);
  // Every frame's data counts, the dropped one too.
  EXPECT_EQ(sink.lastStatus(StatusPane::DirBytes), format("D:%zu", header.size() + rest.size()));

  // 768 bytes fit, 769 do not.
  const Bytes big(400, 0x11), more(369, 0x22);
  // Each fragment is within the limit by itself; it is the joined length, 400 + 369 = 769, that
  // goes one byte over and brings the error line.
  dirFrame(directoryFrame(0, 0x200, 0, kNow - 40, kNow - 30, big));
  dirFrame(directoryFrame(kLast, 0x200, 400, kNow - 40, kNow - 30, more));
  EXPECT_TRUE(sink.logged("*** Dir Length error. Advise HELPDESK ***"));
  EXPECT_EQ(sink.find("*** Dir Length error. Advise HELPDESK ***")->colour, kRed);

  // Frames with version bits set are ignored, bytes not even counted.
  sink.clear();
  // 0x21 is the last-fragment flag plus bit 0x01. The header it carries is a proper one, so the
  // flag byte alone is what gets the frame ignored.
  dirFrame(directoryFrame(0x21, 0x300, 0, kNow - 20, kNow - 10, directoryHeader({})));
  EXPECT_TRUE(sink.statuses.empty());
}

TEST_F(DirectoryTest, NewestEntryWithOneHoleMakesTheDirectoryUpToDate) {
  open();
  EntrySpec e;
  // The span reaches back past the fresh hole's start, so it trims the front and leaves one hole.
  // One hole together with the newest flag is what makes the directory up to date.
  entry(e, kNow - 200000, kNow - 100000, kLast | kNewest);
  EXPECT_EQ(sink.lastStatus(StatusPane::Directory), "DIR <Up to Date>");
  EXPECT_TRUE(reception.directoryUpToDate(*engine));
  EXPECT_EQ(engine->broadcast.directory.upToDateTime, kNow);
  EXPECT_EQ(policy.autoIdles, 1);
  EXPECT_EQ(policy.lockClears, 1);
  const auto saved = decodeDirectoryHoles(readFile(dir.sat() / "TAVO.DHL"));
  EXPECT_EQ(saved.holes, (std::vector<Hole>{{kDefaultStart, kOpenEnd}}));  // saved before the entry's hole update

  // With a file being filled the automatic cycle is left alone; closing the
  // last of two holes makes it up to date too.
  policy.fillTarget = true;
  EntrySpec e2;
  e2.fileNumber = 0x101;
  entry(e2, kNow - 1000, kNow - 500);
  // The list is now kNow - 99999 to kNow - 1000 and kNow - 499 to the open end. The next entry has
  // to close the first of these exactly.
  ASSERT_EQ(holes().size(), 2u);
  EntrySpec e3;
  e3.fileNumber = 0x102;
  // The last second missing from the first hole is kNow - 1001, because its end at kNow - 1000 is
  // exclusive, so this span closes it completely. The frame carries no newest flag: getting down
  // to one hole is enough here.
  entry(e3, kNow - 99999, kNow - 1001);
  EXPECT_EQ(holes().size(), 1u);
  EXPECT_EQ(sink.lastStatus(StatusPane::Directory), "DIR <Up to Date>");
  // Still one from the first time, since a fill target is set now.
  EXPECT_EQ(policy.autoIdles, 1);
}

TEST_F(DirectoryTest, StoreRollsOverAfter25000Bytes) {
  writeFile(dir.sat() / "TAVO0003.PFH", Bytes(24990, 0xAA));
  writeFile(dir.sat() / "tavo0001.pfh", Bytes(10, 0xAA));
  open();
  // With stores 1 and 3 on disk the session continues in the highest number, not in the first gap.
  EXPECT_EQ(engine->broadcast.directory.storeNumber, 3u);
  EntrySpec e;
  e.title = std::string(40 - 0, 'x');
  Bytes h = directoryHeader(e);
  // The title alone is 40 bytes, so this entry takes the store from 24990 past 25000. It is still
  // written whole to store 3, and the one after it opens store 4: an entry is not split between
  // two files.
  entry(e, kNow - 100, kNow - 90);
  EXPECT_EQ(readFile(dir.sat() / "TAVO0003.PFH").size(), 24990u + h.size());
  EntrySpec e2;
  e2.fileNumber = 0x101;
  entry(e2, kNow - 80, kNow - 70);
  flushDirectoryStore(*engine);
  EXPECT_EQ(readFile(dir.sat() / "TAVO0004.PFH"), directoryHeader(e2));
}

// The disk fills up: what could not be written is not marked heard (it is
// heard again once there is room), the store holds whole entries only, and
// the operator gets one red line, not one a frame.
TEST_F(DirectoryTest, FullDiskStoresWholeEntriesOnlyAndSaysSoOnce) {
  open();
  EntrySpec first;
  entry(first, kNow - 1000, kNow - 990);
  const Bytes stored = store();
  ASSERT_FALSE(stored.empty());

  // Room for a few bytes more, not for an entry: the kernel refuses the rest
  // as a full disk would (here a file size limit on this process).
  ::signal(SIGXFSZ, SIG_IGN);
  // The default action of SIGXFSZ would end the test process; with the signal ignored, a write
  // past the limit fails with an error that the engine can handle. The old limits are kept so that
  // they can be put back.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit tight = old;
  // Only the soft limit is lowered, because a process without privileges may raise it again up to
  // the hard limit. Twenty bytes of room tempt a writer to leave part of an entry behind.
  tight.rlim_cur = stored.size() + 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  sink.clear();
  // Thirty different file numbers, each with a six-second span of its own, so that none is turned
  // away as a repeat or as already heard, and each meets the full disk.
  for (std::uint32_t i = 0; i < 30; ++i) {
    EntrySpec e;
    e.fileNumber = 0x200 + i;
    entry(e, kNow - 900 + 10 * i, kNow - 895 + 10 * i);
  }
  // The list is copied while the limit is still in force, and the limit is lifted before the
  // checks, so nothing else the process writes is affected by it.
  const auto heldWhileFull = holes();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

  EXPECT_EQ(store(), stored) << "nothing, not even part of an entry, was added";
  // The sink was cleared before the loop, so this counts the red lines of the thirty failed
  // entries together.
  int red = 0;
  for (const auto& l : sink.lines) red += l.colour == kRed;
  EXPECT_EQ(red, 1);
  EXPECT_TRUE(sink.loggedPrefix("Disk error writing TAVO0000.PFH"));
  EXPECT_FALSE(sink.loggedPrefix("     200 g")) << "an entry not stored is not listed";
  // The upper bound is 894 where the entry used 895, because a hole's end is exclusive: for i = 0
  // the seconds from kNow - 900 up to but not including kNow - 894 are looked up. Finding no
  // overlap would mean that the span was marked heard although its entry was lost.
  for (std::uint32_t i = 0; i < 30; ++i)
    EXPECT_NE(HoleList(heldWhileFull).firstOverlap(kNow - 900 + 10 * i, kNow - 894 + 10 * i), HoleList::npos) << i;

  // Room again: the same entries are heard and stored.
  EntrySpec again;
  again.fileNumber = 0x200;
  // Same number and same span as the first refused entry. It is accepted only because the failure
  // left neither its time nor its number recorded as known.
  entry(again, kNow - 900, kNow - 895);
  EXPECT_EQ(store().size(), stored.size() + directoryHeader(again).size());
  EXPECT_TRUE(sink.loggedPrefix("     200 g"));
}

// Only valid file headers go into the store, and an entry broadcast over and
// over (in spans of its own) is stored once.
TEST_F(DirectoryTest, BadHeadersAreNotStoredAndRepeatsAreStoredOnce) {
  open();
  // Both bad headers arrive as complete single-frame entries inside the hole, so it is the check
  // of the header itself that refuses them and not the joining or the time span.
  dirFrame(directoryFrame(kLast, 0x300, 0, kNow - 1000, kNow - 990, Bytes{0xAA, 0x55, 0x01, 0x00, 0x04}));
  dirFrame(directoryFrame(kLast, 0x301, 0, kNow - 980, kNow - 970, Bytes(40, 0x41)));
  flushDirectoryStore(*engine);
  EXPECT_TRUE(store().empty());

  EntrySpec e;
  // Each repeat falls in a part of the hole not heard before, so the hole list cannot tell that it
  // is one. The entry has to be recognised by what it contains.
  for (std::uint32_t i = 0; i < 50; ++i) entry(e, kNow - 900 + 10 * i, kNow - 895 + 10 * i);
  flushDirectoryStore(*engine);
  EXPECT_EQ(store(), directoryHeader(e));
  int listed = 0;
  for (const auto& l : sink.lines) listed += l.text.rfind("     100 g", 0) == 0;
  EXPECT_EQ(listed, 1);
}

TEST_F(DirectoryTest, SavedHoleListIsLoadedAsFarAsItGoes) {
  Bytes dhl;
  // The count promises three holes but the data ends after two. The last one read is stretched to
  // the open end, so 300 to 400 becomes 300 onwards and whatever the lost hole covered still
  // counts as missing.
  put16(dhl, 3);
  put32(dhl, 100), put32(dhl, 200);
  put32(dhl, 300), put32(dhl, 400);
  writeFile(dir.sat() / "tavo.dhl", dhl);  // found whatever its case
  open();
  EXPECT_EQ(holes(), (std::vector<Hole>{{100, 200}, {300, kOpenEnd}}));
  EXPECT_EQ(sink.lastStatus(StatusPane::Directory), "DIR 2 holes");

  // An empty list gives the fresh hole.
  build();
  // Two zero bytes are a count of zero. Taken literally that would mean that nothing is missing
  // and no entry could be stored, so the session starts with the 36-hour hole instead.
  writeFile(dir.sat() / "tavo.dhl", Bytes{0, 0});
  open();
  EXPECT_EQ(holes(), (std::vector<Hole>{{kDefaultStart, kOpenEnd}}));
}

TEST_F(DirectoryTest, EndOfSessionSavesTheListAtomically) {
  open();
  entry({}, kNow - 1000, kNow - 500);
  close();
  const auto saved = decodeDirectoryHoles(readFile(dir.sat() / "TAVO.DHL"));
  EXPECT_EQ(saved.holes, (std::vector<Hole>{{kDefaultStart, kNow - 1000}, {kNow - 499, kOpenEnd}}));
  // A name containing .tmp still in the directory after close() would be a save left half done.
  for (const auto& f : std::filesystem::directory_iterator(dir.sat()))
    EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
  // Closing also empties the list in memory, after it has been written out.
  EXPECT_TRUE(engine->broadcast.directory.holes.empty());
}

TEST_F(DirectoryTest, NewEntriesAreClassifiedListedAndShownToTheBrowser) {
  struct Case {
    const char* what;
    EntrySpec entry;
    std::string equations;
    bool dlMine;
    std::uint8_t before;  // status already in the table, 0 = none
    char letter;
    Colour colour;
  };
  auto sample = [](std::string src, std::string dst, std::string title = "Hello") {
    EntrySpec e;
    e.source = std::move(src);
    e.destination = std::move(dst);
    e.title = std::move(title);
    return e;
  };
  // The letter comes from a fixed order of tests, not from the order of the text: with NEVER
  // written before AUTO and both true, the result is A. A file already downloaded stays D although
  // AUTO matches, and with DL Mine set our own upload becomes N in the same way. Entries to or
  // from our callsign are red whatever their letter. A text value matches inside the field and in
  // any case, so "moon" finds "Moon report".
  const Case cases[] = {
      {"addressed to us", sample("AB1CD", "g0abc"), "", false, 0, 'M', kRed},
      {"no equation", sample("AB1CD", "ALL"), "", false, 0, 'g', kBlack},
      {"AUTO2 equation", sample("AB1CD", "ALL", "Moon report"), "[auto2] { TITLE = \"moon\" }", false, 0, '2', kGreen},
      {"first true equation wins", sample("AB1CD", "ALL"),
       "[NEVER] { SOURCE = AB1CD } [AUTO] { SOURCE = AB1CD }", false, 0, 'A', kGreen},
      {"NEVER equation", sample("AB1CD", "ALL"), "[NEVER] { SOURCE = AB1CD }", false, 0, 'N', kBlack},
      {"our own upload", sample("G0ABC", "ALL"), "", false, 0, 'g', kRed},
      {"our own upload with DL Mine", sample("G0ABC", "ALL"), "[AUTO] { FILESIZE > 1 }", true, 0, 'N', kRed},
      {"already downloaded", sample("AB1CD", "ALL"), "[AUTO] { FILESIZE > 1 }", false, 3, 'D', kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    std::filesystem::remove(dir.sat() / "TAVO0000.PFH");
    std::filesystem::remove(dir.sat() / "TAVO.DHL");
    // The cases all use file number 0x100, so a request table left by the previous one would make
    // this entry look known. That is why TAVO.INF goes too.
    std::filesystem::remove(dir.sat() / "TAVO.INF");
    bus.windows = {{"Cabinet", "Cabinet [SAT]"}};
    bus.sent.clear();
    policy.entries.clear();
    // Set after build(), which provides a new engine for the case, and before the session opens.
    engine->settings.dlMine = c.dlMine;
    open();
    equations(c.equations);
    if (c.before) SetRequestStatus(*engine, c.entry.fileNumber, c.before);
    sink.clear();
    processNewEntry(*engine, directoryHeader(c.entry));

    // Only the address to us is written in lower case in the cases; both the list line and the
    // posted block must show it in capitals.
    const std::string dst = c.entry.destination == "g0abc" ? "G0ABC" : c.entry.destination;
    const std::string line = format("%8X %c T:%-10s F:%-10s %s", 0x100u, c.letter, dst.c_str(),
                                    c.entry.source.c_str(), c.entry.title.c_str());
    ASSERT_TRUE(sink.logged(line)) << line;
    EXPECT_EQ(sink.find(line)->colour, c.colour);
    ASSERT_EQ(policy.entries.size(), 1u);
    EXPECT_EQ(policy.entries[0].second, c.letter);

    // One message has to be posted to the window registered above, and its block must decode to
    // the same entry that was listed.
    const auto posted = bus.to(shared::messages::kNewDirEntry);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].posted);
    EXPECT_EQ(posted[0].title, "Cabinet [SAT]");
    const auto block = shared::decodeDirEntryBlock(posted[0].block);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->fileNumber, 0x100u);
    EXPECT_EQ(block->destination, dst);
    close();
  }
}

TEST_F(DirectoryTest, ListLineCutsLongFieldsAndNothingIsPostedWithoutTheBrowser) {
  open();
  EntrySpec e;
  e.source = "ABCDEFGHIJKLMNOP";
  e.destination = "QRSTUVWXYZ0123";
  e.title = std::string(60, 't');
  processNewEntry(*engine, directoryHeader(e));
  // The 14 and 16 character callsign fields are cut to 10 and the title of 60 to 40. Padding alone
  // would not do this: a width such as %-10s lengthens short text but never shortens long text.
  EXPECT_TRUE(sink.logged("     100 g T:QRSTUVWXYZ F:ABCDEFGHIJ " + std::string(40, 't')));
  // No browser window was registered in this test, so the entry is listed without a message being
  // sent.
  EXPECT_TRUE(bus.sent.empty());

  // Damaged or numberless headers are not entries.
  sink.clear();
  EntrySpec zero;
  zero.fileNumber = 0;
  processNewEntry(*engine, directoryHeader(zero));
  Bytes cut = directoryHeader(e);
  cut.resize(cut.size() - 10);
  cut[cut.size() - 1] = 200;  // an item length running past the end
  processNewEntry(*engine, cut);
  processNewEntry(*engine, Bytes{0xAA});
  EXPECT_TRUE(sink.lines.empty());
}

// A gateway file is shared by several stations, so only the parts listed for our callsigns are
// wanted. A part runs from its own offset to the offset of the next record: G0ABC has 2000 to 3000
// and G4XYZ 3000 to 4000. The bytes from 1000, for K1AAA, and from 4000, for W1BBB, are left out.
TEST_F(DirectoryTest, GatewayFileGetsAHoleListForOurCallsignsOnly) {
  engine->settings.gateway = true;
  engine->settings.gatewayCallsigns = "G0ABC G4XYZ SATGAT";
  open();
  // Builds one gateway record: the callsign padded with blanks to six characters, then a 32-bit
  // offset, ten bytes in all.
  auto rec = [](std::string call, std::uint32_t offset) {
    call.resize(6, ' ');
    Bytes b = txt(call);
    put32(b, offset);
    return b;
  };
  EntrySpec e;
  e.fileNumber = 0x500;
  e.destination = "GATEWAY";
  e.fileType = 18;
  e.fileSize = 5000;
  e.gateway = rec("K1AAA", 1000);
  for (const Bytes& r : {rec("G0ABC", 2000), rec("G4XYZ", 3000), rec("W1BBB", 4000)})
    e.gateway.insert(e.gateway.end(), r.begin(), r.end());
  processNewEntry(*engine, directoryHeader(e));

  EXPECT_TRUE(sink.logged("Saving 2 holes for GATEWAY file 500"));
  const auto hol = decodeFileHoles(readFile(dir.sat() / "500.HOL"));
  ASSERT_TRUE(hol);
  // The size from the directory entry is saved, but marked as not yet known.
  EXPECT_FALSE(hol->sizeKnown);
  EXPECT_EQ(hol->fileSize, 5000u);
  // The header first, then our two parts joined into one.
  EXPECT_EQ(hol->holes, (std::vector<Hole>{{0, 60}, {2000, 4000}}));
  EXPECT_TRUE(sink.loggedPrefix("     500 g T:GATEWAY"));

  // Its first frame resumes from that list: only our part and the header are fetched.
  fileFrameIn(fileFrame(0x02, 0x500, 18, 2000, Bytes(100, 7)));
  const auto slot = findSlot(*engine, 0x500);
  ASSERT_TRUE(slot);
  // The 100 bytes at offset 2000 move the start of the second hole to 2100. Everything outside the
  // two saved holes counts as not missing, although it was never received.
  EXPECT_EQ(engine->broadcast.files.downloads[static_cast<std::size_t>(*slot)].holes.holes(),
            (std::vector<Hole>{{0, 60}, {2100, 4000}}));

  // Known already: nothing is made again; without our calls it is NEVER.
  sink.clear();
  processNewEntry(*engine, directoryHeader(e));
  EXPECT_FALSE(sink.loggedPrefix("Saving"));
  EntrySpec other = e;
  other.fileNumber = 0x501;
  // The only record is for another station, so no part is ours: the file is listed as N and gets
  // no hole list.
  other.gateway = rec("K1AAA", 1000);
  processNewEntry(*engine, directoryHeader(other));
  EXPECT_TRUE(sink.loggedPrefix("     501 N"));
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "501.HOL"));
}

}  // namespace
}  // namespace corvan::engine::test
