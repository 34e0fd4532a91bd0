// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/store_loader.h"

#include <gtest/gtest.h>

#include <corvan/shared/pfh_writer.h>

#include "store_fixture.h"

namespace corvan::browser {
namespace {

namespace fs = std::filesystem;
using fixture::FixtureEntry;

// Writes store files with known entries into a temporary folder, loads them and compares the
// resulting list and statistics. The fixture holds the folder, rules, list and statistics that
// load() passes on, so a test sets rules first, loads, and then looks at the other two. Tests that
// load several times clear the folder, list and statistics between rounds. Rules that need no
// disk, such as which entry is kept, how one record is read and what share of a file is present,
// are checked on values in memory.
class BrowserStoreLoader : public ::testing::Test {
 protected:
  void SetUp() override { dir = fixture::freshFolder("store"); }
  void TearDown() override { fs::remove_all(dir); }

  // A store file holding `count` entries numbered from first upward.
  void storeFile(std::uint32_t number, std::uint32_t first, int count) {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < count; ++i) {
      FixtureEntry e;
      // Consecutive numbers keep the entries distinct, so none is lost as a duplicate and the list
      // size equals the count read.
      e.fileNumber = first + static_cast<std::uint32_t>(i);
      entries.push_back(e);
    }
    fixture::writeStoreFile(dir, number, entries);
  }
  StoreLoad load() { return loadStore(dir, rules, list, stats); }
  // Returns the numbers in the list's own order; the expected values in the tests run from the
  // highest number down.
  std::vector<std::uint32_t> numbers() const {
    std::vector<std::uint32_t> v;
    for (const auto& [n, e] : list) v.push_back(n);
    return v;
  }

  fs::path dir;
  LoadRules rules;
  DirectoryList list;
  DirectoryStatistics stats;
};

// Each store file holds one entry numbered 100 + its file number, so the
// loaded numbers tell which files were read.
TEST_F(BrowserStoreLoader, ReadsTheNewestFileAndMaximumPfhFilesOlderOnes) {
  struct Case {
    int files;
    int maxPfh;
    std::vector<std::uint32_t> expected;
  };
  // The limit counts the older files beyond the newest one. With files 0 to 10 and a limit of 3,
  // files 10, 9, 8 and 7 are read, giving 110 to 107. A limit of 0 still reads the newest, and one
  // larger than the store reads what there is.
  const Case cases[] = {
      {11, 3, {110, 109, 108, 107}},
      {3, 3, {102, 101, 100}},
      {1, 0, {100}},
      {5, 10, {104, 103, 102, 101, 100}},
  };
  for (const auto& c : cases) {
    // Each case needs an empty folder, list and statistics, or the files and entries of the case
    // before would show up in this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    list.clear();
    stats = {};
    for (int f = 0; f < c.files; ++f) storeFile(static_cast<std::uint32_t>(f), 100u + f, 1);
    rules.maxPfhFiles = c.maxPfh;
    ASSERT_EQ(load(), StoreLoad::Loaded);
    EXPECT_EQ(numbers(), c.expected) << c.files << " files, max " << c.maxPfh;
  }
}

// File 6 does not exist, so the loader has to step from 7 to 5 instead of stopping at the gap.
TEST_F(BrowserStoreLoader, MissingNumbersAreSkippedAndNamesMatchWithoutCase) {
  storeFile(7, 107, 1);
  storeFile(5, 105, 1);
  fs::rename(dir / "TAVO0005.PFH", dir / "tavo0005.pfh");
  fixture::writeBytes(dir / "TAVOX.PFH", {0xAA, 0x55});  // no number: not a store file
  ASSERT_EQ(load(), StoreLoad::Loaded);
  EXPECT_EQ(numbers(), (std::vector<std::uint32_t>{107, 105}));
}

TEST_F(BrowserStoreLoader, NoStoreFiles) {
  fixture::writeBytes(dir / "OTHER.PFH", {0xAA, 0x55});
  // A folder with other .PFH files gives this result of its own, which a caller can tell from a
  // successful load.
  EXPECT_EQ(load(), StoreLoad::NoStoreFiles);
  EXPECT_TRUE(list.empty());
}

// Runs with the default rules. Files 2 and 1 supply 400 entries, which leaves 50 of the 450 for
// file 0: numbers 3000 to 3049.
TEST_F(BrowserStoreLoader, MaximumMessagesStopsInTheMiddleOfAFile) {
  storeFile(2, 1000, 200);
  storeFile(1, 2000, 200);
  storeFile(0, 3000, 200);
  ASSERT_EQ(load(), StoreLoad::Loaded);
  EXPECT_EQ(list.size(), 450u);
  EXPECT_EQ(stats.loaded, 450);
  // The two newer files whole, then the first 50 of the oldest.
  EXPECT_NE(list.find(3049), nullptr);
  EXPECT_EQ(list.find(3050), nullptr);
}

// File 2 is read first because its number is higher, so the entry from file 1 arrives second and
// must not replace it. The loaded count goes by entries read, not by list size, hence 2 against 1.
TEST_F(BrowserStoreLoader, DuplicateKeepsTheEntryOfTheNewerFileAndStillCounts) {
  FixtureEntry older, newer;
  older.fileNumber = newer.fileNumber = 0x42;
  older.title = "old";
  newer.title = "new";
  fixture::writeStoreFile(dir, 1, std::vector{older});
  fixture::writeStoreFile(dir, 2, std::vector{newer});
  load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.find(0x42)->title, "new");
  EXPECT_EQ(stats.loaded, 2);
}

TEST(BrowserKeepRule, BbsMessagesForOtherStations) {
  struct Case {
    bool loadBbs;
    std::optional<std::string> destination;
    std::uint8_t type;
    bool kept;
  };
  // With loadBbs off, entries of type 1 and 2 for another station are dropped. One with no
  // destination stays, and so does G4KLX-1, so the callsign need not be the whole destination.
  // Type 0 is not affected.
  const Case cases[] = {
      {false, "G9XYZ", 2, false},  {false, "G9XYZ", 1, false}, {false, std::nullopt, 2, true},
      {false, "G4KLX-1", 2, true}, {false, "G9XYZ", 0, true},  {true, "G9XYZ", 2, true},
      {false, "g4klx", 2, false},  // the destination as received, before upper-casing
  };
  LoadRules rules;
  rules.callsign = "G4KLX";
  for (const auto& c : cases) {
    rules.loadBbs = c.loadBbs;
    DirectoryEntry e;
    e.destination = c.destination;
    e.fileType = c.type;
    // The cast makes the type print as a number; as a one-byte integer it would be streamed as a
    // character.
    EXPECT_EQ(keepEntry(e, rules), c.kept) << c.destination.value_or("(none)") << " type " << int(c.type);
  }
}

// The three entries have type 2 and differ in destination. The one for G9XYZ must be missing from
// the list and from both counters, so the keep rule has to come before the counting.
TEST_F(BrowserStoreLoader, BbsMessageNotKeptIsNotCounted) {
  rules.callsign = "G4KLX";
  FixtureEntry other, mine, open;
  other.fileNumber = 1;
  other.fileType = 2;
  other.destination = "G9XYZ";
  mine.fileNumber = 2;
  mine.fileType = 2;
  mine.destination = "G4KLX";
  open.fileNumber = 3;
  open.fileType = 2;
  open.destination.reset();
  fixture::writeStoreFile(dir, 0, std::vector{other, mine, open});
  load();
  EXPECT_EQ(numbers(), (std::vector<std::uint32_t>{3, 2}));
  EXPECT_EQ(stats.loaded, 2);
  EXPECT_EQ(stats.bbs, 2);
}

TEST_F(BrowserStoreLoader, RecordFieldsAndFileNames) {
  FixtureEntry a;
  a.fileNumber = 0xABCD;
  a.source = "g0abc";
  a.destination = "all";
  a.title = "Mixed Case Title";
  a.keywords = "keps";
  // The path is cut at the last backslash, the rest is upper-cased and 13 characters are kept:
  // averyverylongname.txt becomes AVERYVERYLONG.
  a.userFileName = "C:\\PATH\\DEEP\\averyverylongname.txt";
  a.uploader = "G0ABCDEF";
  a.fileType = 14;
  a.compression = 2;
  a.fileSize = 123456;
  FixtureEntry b;
  b.fileNumber = 2;
  b.name = "bul";
  b.ext = "txt";
  FixtureEntry c;
  c.fileNumber = 3;
  c.name = "NOEXT";
  c.ext = "";
  fixture::writeStoreFile(dir, 0, std::vector{a, b, c});
  load();
  const auto* e = list.find(0xABCD);
  ASSERT_NE(e, nullptr);
  // Source, destination and file name are upper-cased, while title and keywords keep their case.
  EXPECT_EQ(e->source, "G0ABC");
  EXPECT_EQ(e->destination, "ALL");
  EXPECT_EQ(e->title, "Mixed Case Title");
  EXPECT_EQ(e->keywords, "keps");
  EXPECT_EQ(e->fileName, "AVERYVERYLONG");
  // The uploader is cut to six characters, so G0ABCDEF loses its last two.
  EXPECT_EQ(e->uploader, "G0ABCD");
  EXPECT_EQ(e->fileType, 14);
  EXPECT_EQ(e->compression, 2);
  EXPECT_EQ(e->fileSize, 123456u);
  EXPECT_EQ(e->uploadTime, 1000000000u);
  EXPECT_EQ(e->expireTime, 1000864000u);
  // Items 2 and 3 as they stand, blanks included.
  EXPECT_EQ(list.find(2)->fileName, "BUL     .TXT");
  // The name is padded to eight characters, and with a blank extension no dot is added.
  EXPECT_EQ(list.find(3)->fileName, "NOEXT   ");
  // Types 14 and 0 both count as user entries. Compression 2 raises the compressed and the pkzip
  // counter together.
  EXPECT_EQ(stats.user, 3);
  EXPECT_EQ(stats.compressed, 1);
  EXPECT_EQ(stats.pkzip, 1);
}

TEST(BrowserStoreRecord, NumbersUseOnlyTheirFirstFourBytes) {
  // One header by hand: two magic bytes, then item 1 with length 6, of which 78 56 34 12 read low
  // byte first give 0x12345678, then the item of id 0 and length 0 that ends it.
  const std::vector<std::uint8_t> rec{0xAA, 0x55, 0x01, 0x00, 6, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0, 0, 0};
  std::size_t pos = 0;
  StoreRecord r;
  ASSERT_EQ(readStoreRecord(rec, pos, r), RecordStatus::Entry);
  EXPECT_EQ(r.entry.fileNumber, 0x12345678u);
  // The position has to move past all six value bytes, not just the four used. Otherwise the two
  // FF bytes would be taken for the next item's id.
  EXPECT_EQ(pos, rec.size());
}

// Bytes that are no header are skipped and reading goes on at the next
// header; a record cut at the end of its file ends it. Older files are still
// read.
TEST_F(BrowserStoreLoader, DamagedRecordsAreSkippedAndCutOnesEndTheirFile) {
  FixtureEntry e;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;  // the rest of the file after one good record (number 10)
    std::vector<std::uint32_t> expected;
  };
  // Item 1 with 4 bytes for file number 11, then the cut-off parts.
  const std::vector<std::uint8_t> item11{0x01, 0x00, 4, 11, 0, 0, 0};
  // Joins two byte strings. The first is taken by value, so item11 and record12 stay unchanged for
  // the other cases.
  auto with = [&](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  e.fileNumber = 12;
  const auto record12 = fixture::storeRecord(e);
  // The second garbage run ends in 0xAA right before a real 0xAA 0x55, so the search must not
  // swallow the first byte of the header. A cut inside a value drops the whole record, even if its
  // number was already read. A cut in an id or length comes between values and keeps what was
  // read, so 11 appears.
  const Case cases[] = {
      // A good record after bad magic bytes or garbage is still read.
      {"bad magic", with({0xAA, 0x54}, record12), {12, 10, 1}},
      {"garbage between records", with({0x13, 0x37, 0x00, 0xAA}, record12), {12, 10, 1}},
      {"garbage to the end", {0x13, 0x37, 0x55, 0xAA}, {10, 1}},
      {"cut inside a value", with({0xAA, 0x55}, {0x01, 0x00, 4, 11, 0}), {10, 1}},
      {"cut inside a later value", with({0xAA, 0x55}, with(item11, {0x22, 0x00, 5, 'a'})), {10, 1}},
      {"cut inside a value", with({0xAA, 0x55}, {0x01, 0x00, 4, 11, 0}), {10, 1}},
      {"cut while reading an id keeps the entry", with({0xAA, 0x55}, with(item11, {0x22})), {11, 10, 1}},
      {"cut while reading a length keeps the entry", with({0xAA, 0x55}, with(item11, {0x22, 0x00})), {11, 10, 1}},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    list.clear();
    stats = {};
    e.fileNumber = 1;
    // The older file holds number 1, so the 1 in each expected list proves that damage in the
    // newer file did not stop the loading.
    fixture::writeStoreFile(dir, 0, std::vector{e});
    e.fileNumber = 10;
    // Passing raw records lets the damaged tail follow directly after the good record 10.
    fixture::writeStoreFile(dir, 1, {fixture::storeRecord(e), c.tail});
    load();
    EXPECT_EQ(numbers(), c.expected) << c.what;
  }
}

TEST(BrowserHoleListPercent, Cases) {
  // Builds a hole list with a chosen count that need not match the values given. The size field is
  // left at 0, so the percentages can come just from the size passed to the function.
  auto hol = [](std::uint16_t count, std::vector<std::uint32_t> values) {
    std::vector<std::uint8_t> b{1, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    for (auto v : values)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t size;
    std::optional<std::uint8_t> percent;
  };
  // The percentage is what remains after the holes: 100 and 500 missing of 1000 give 40. An end of
  // 0xFFFFFFFF is limited to the file size, so 200 to 1000 is missing and 20 remains. A count of 5
  // with data for one hole uses that one. Size 0 has no percentage, as there is nothing to divide
  // by.
  const Case cases[] = {
      {"no holes", hol(0, {}), 1000, 100},
      {"front missing", hol(1, {0, 250}), 1000, 75},
      {"two holes", hol(2, {100, 200, 500, 1000}), 1000, 40},
      {"size unknown yet", hol(1, {200, 0xFFFFFFFF}), 1000, 20},
      {"count beyond the data", hol(5, {0, 500}), 1000, 50},
      {"size 0", hol(0, {}), 0, std::nullopt},
      {"too short for a count", {1, 0, 0, 0}, 1000, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(holeListPercent(c.bytes, c.size), c.percent) << c.what;
}

TEST_F(BrowserStoreLoader, PercentagesAndDiskMarksByFileName) {
  FixtureEntry e;
  for (std::uint32_t n : {0x1Au, 0x2Bu, 0x3Cu}) {
    e.fileNumber = n;
    // Each entry gets a store file with its own number, so 0x1A lands in TAVO0026.PFH.
    fixture::writeStoreFile(dir, n, std::vector{e});
  }
  // Set far above the three files present, so all of them are read.
  rules.maxPfhFiles = 100;
  load();
  fixture::writeHoleList(dir, 0x1A, 1000, {});
  fixture::writeHoleList(dir, 0x2B, 1000, {{0, 500}});
  fixture::writeHoleList(dir, 0x99, 1000, {});  // not loaded
  fixture::writeBytes(dir / "0.HOL", {});       // number 0 is no file
  fs::create_directories(dir / "msg");
  fixture::writeBytes(dir / "msg" / "3c.msg", {});
  fixture::writeBytes(dir / "msg" / "NOTHEX.MSG", {});
  // Runs after load(), because percentages and marks are put on entries that are already in the
  // list. Files for numbers not loaded, such as 99.HOL, must change nothing.
  applyHoleLists(dir, list);
  applyDiskMarks(dir / "msg", list);
  EXPECT_EQ(list.find(0x1A)->percent, 100);
  // The fixture's default size is 1000, so a hole from 0 to 500 leaves half.
  EXPECT_EQ(list.find(0x2B)->percent, 50);
  // No hole list means 0 percent, even with the message on disk; the two marks are set
  // independently.
  EXPECT_EQ(list.find(0x3C)->percent, 0);
  EXPECT_EQ(list.find(0x3C)->diskMark, 1);
  EXPECT_EQ(list.find(0x1A)->diskMark, 0);
}

}  // namespace
}  // namespace corvan::browser
