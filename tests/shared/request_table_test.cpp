// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/request_table.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace corvan::shared;
using namespace corvan::shared::request_status;

// Each test gets a fresh fixture, so it starts with an all-zero table, in which every record is
// free. The span views the storage, so what is written through one can be checked through the
// other.
class RequestTableTest : public ::testing::Test {
 protected:
  RequestTableStorage storage{};
  std::span<std::uint8_t> table{storage};

  // Writes the record as given, past the rules of the two status writers, so a test can set up any
  // byte and stamp it needs.
  void put(std::size_t index, std::uint32_t file, std::uint32_t stamp, std::uint8_t status) {
    writeRequestRecord(table, index, RequestRecord{file, stamp, status});
  }
};

TEST_F(RequestTableTest, RecordsArePackedLittleEndian) {
  put(1, 0x0A0B0C0D, 0x11223344, 0x98);
  // Four bytes of file number, four of time stamp and one of status make 9 bytes, so record 1
  // starts at offset 9.
  const std::uint8_t want[] = {0x0D, 0x0C, 0x0B, 0x0A, 0x44, 0x33, 0x22, 0x11, 0x98};
  EXPECT_TRUE(std::equal(std::begin(want), std::end(want), storage.begin() + 9));
  EXPECT_EQ(readRequestRecord(table, 1), (RequestRecord{0x0A0B0C0D, 0x11223344, 0x98}));
  EXPECT_EQ(requestRecordCount(table), 1000u);
  // Only whole records count: 9000 bytes hold 1000, and one byte less leaves 999.
  EXPECT_EQ(requestRecordCount(table.first(8999)), 999u);
}

TEST_F(RequestTableTest, Lookup) {
  put(7, 0x42, 100, kAuto | kRequestedFlag);
  EXPECT_EQ(findRequestRecord(table, 0x42), 7u);
  // The byte comes back with its flags. A caller that wants the bare code has to mask it.
  EXPECT_EQ(lookupStatusByte(table, 0x42), kAuto | kRequestedFlag);
  EXPECT_FALSE(lookupRequestRecord(table, 0x43));
  EXPECT_EQ(lookupStatusByte(table, 0x43), kGrab);  // no record counts as GRAB
  EXPECT_FALSE(findRequestRecord(table, 0));        // 0 marks free records, never a file
}

TEST_F(RequestTableTest, EngineWriterFlags) {
  struct Case {
    std::optional<std::uint8_t> oldByte;  // nullopt: no record yet
    std::uint8_t status;
    // The code the writer returns, which is the one the record holds afterwards and not always the
    // one asked for.
    std::uint8_t heldCode;
    // The code plus 0x80 for changed and 0x10 for requested. A new AUTO3 record gets 0x80 + 0x10 +
    // 5 = 0x95, while a new GRAB record has no requested flag and gets 0x84.
    std::uint8_t newByte;
  } cases[] = {
      {std::nullopt, kGrab, kGrab, 0x84},
      {std::nullopt, kAuto3, kAuto3, 0x95},
      {std::nullopt, kMine, kMine, 0x9A},
      {std::nullopt, kDownloaded, kDownloaded, 0x83},
      {kAuto | kRequestedFlag, kNever, kNever, 0x81},        // 1 drops the requested flag
      {kAuto | kRequestedFlag, kGrab, kGrab, 0x84},          // so does 4
      {kAuto | kRequestedFlag, kError, kError, 0x92},        // 2 keeps it
      {kAuto | kRequestedFlag, kNone, kNone, 0x90},          // 0 keeps it
      {kAuto | kRequestedFlag, kDownloaded, kDownloaded, 0x93},
      {kGrab, kError, kError, 0x82},
      {kNever, kPriority, kPriority, 0x99},
      {kDownloaded, kAuto, kDownloaded, kDownloaded},        // DOWNLOADED stays, flags untouched
      {kDownloaded | kRequestedFlag, kNever, kDownloaded, kDownloaded | kRequestedFlag},
  };
  for (const auto& c : cases) {
    // Emptying the table keeps a record of the previous case from being found in this one.
    storage.fill(0);
    if (c.oldByte) put(3, 0x77, 555, *c.oldByte);
    EXPECT_EQ(SetRequestStatus(table, 0x77, c.status, 1000), c.heldCode) << int(c.status);
    auto r = lookupRequestRecord(table, 0x77).value();
    EXPECT_EQ(r.status, c.newByte) << int(c.status);
    // A status change leaves the old time stamp alone, so it does not make a record younger when
    // the table looks for one to reuse. Only a new record takes the time passed in.
    EXPECT_EQ(r.timeStamp, c.oldByte ? 555u : 1000u);
  }
}

TEST_F(RequestTableTest, NewFilesTakeTheOldestRecord) {
  // A full table: the smallest time stamp goes, the first of equals.
  for (std::size_t i = 0; i < kRequestRecordCount; ++i) put(i, 1000 + static_cast<std::uint32_t>(i), 5000 - (i % 7), kGrab);
  // Stamps 5000 - 6 = 4994 occur at 6, 13, 20, ...: index 6 is the first.
  EXPECT_EQ(requestRecordToReuse(table), 6u);
  // The new record is stamped 9000, later than all the others, so it is not the next to go.
  EXPECT_EQ(SetRequestStatus(table, 0xBEEF, kAuto, 9000), kAuto);
  EXPECT_EQ(readRequestRecord(table, 6), (RequestRecord{0xBEEF, 9000, 0x98}));
  // Record 6 held file 1000 + 6, which is lost with its record.
  EXPECT_FALSE(lookupRequestRecord(table, 1006));
  // Next time the following 4994 record goes.
  EXPECT_TRUE(SetFileStatus(table, 0xCAFE, kPriority, 9001));
  EXPECT_EQ(readRequestRecord(table, 13), (RequestRecord{0xCAFE, 9001, 0x99}));

  // Free records (stamp 0) go first, in table order.
  storage.fill(0);
  // Every other record has stamp 0 and is free, so the new file goes to record 1 and file 1 keeps
  // its place.
  put(0, 1, 10, kGrab);
  EXPECT_EQ(SetRequestStatus(table, 2, kGrab, 20), kGrab);
  EXPECT_EQ(readRequestRecord(table, 1), (RequestRecord{2, 20, 0x84}));
}

TEST_F(RequestTableTest, AFullTableGivesUpWantedRecordsLast) {
  // Wanted files everywhere, with a few records of each other kind between.
  for (std::size_t i = 0; i < kRequestRecordCount; ++i)
    put(i, 0x1000 + static_cast<std::uint32_t>(i), 1000 + static_cast<std::uint32_t>(i), kMine | kRequestedFlag);
  // Age alone would make this the first to go after the free record. It goes last of the seven
  // because its file is wanted.
  put(100, 0x100, 5, kAuto | kRequestedFlag);  // the oldest record of all
  // Stamp 10 is older than those of the four unwanted records below, yet they go before it.
  put(500, 0x500, 10, kDownloaded | kChangedFlag);
  // The four unwanted codes count as one group, ordered by stamp and not by code: 40, 45, 50, 60
  // gives records 700, 650, 600, 800.
  put(600, 0x600, 50, kGrab);
  put(650, 0x650, 45, kError);
  put(700, 0x700, 40, kNever);
  put(800, 0x800, 60, kNone);
  put(900, 0, 0, 0);  // free
  // Free first, then nothing wanted oldest first, then downloaded, and only
  // then the oldest wanted file.
  const std::size_t order[] = {900, 700, 650, 600, 800, 500, 100};
  // File numbers from 0xF001 on are not in the table, so each call has to take a record and cannot
  // just update one. The records it fills are wanted and stamped 9000, so they are not picked
  // again in this test.
  std::uint32_t file = 0xF000;
  for (std::size_t want : order) {
    SCOPED_TRACE(want);
    RequestRecord displaced;
    // Read before the call, which overwrites the record.
    const RequestRecord before = readRequestRecord(table, want);
    EXPECT_EQ(SetRequestStatus(table, ++file, kAuto, 9000, &displaced), kAuto);
    EXPECT_EQ(readRequestRecord(table, want).fileNumber, file);
    // A free record displaces nothing, so the out parameter must then equal an empty record.
    EXPECT_EQ(displaced, before.fileNumber ? before : RequestRecord{});
  }
  // The browser's writer takes records in the same order: the next oldest wanted one.
  RequestRecord displaced;
  EXPECT_TRUE(SetFileStatus(table, 0xCAFE, kGrab, 9001, &displaced));
  // With the seven special records used up, record 0 has the smallest stamp left, 1000.
  EXPECT_EQ(readRequestRecord(table, 0).fileNumber, 0xCAFEu);
  EXPECT_EQ(displaced.fileNumber, 0x1000u);
}

TEST_F(RequestTableTest, ThousandNewerEntriesLeaveWantedAndDownloadedFilesAlone) {
  put(0, 0x10, 1, kMine | kRequestedFlag);
  put(1, 0x11, 2, kAuto1 | kRequestedFlag);
  put(2, 0x12, 3, kDownloaded);
  // Three records are taken, so the first 997 files fill the free ones. The last three then
  // displace the oldest GRAB files, 0x100 to 0x102, although the three files above have older
  // stamps.
  for (std::uint32_t n = 0; n < 1000; ++n) SetRequestStatus(table, 0x100 + n, kGrab, 100 + n);
  // The mask drops the flags, since this test is about the codes surviving.
  EXPECT_EQ(lookupStatusByte(table, 0x10) & kCodeMask, kMine);
  EXPECT_EQ(lookupStatusByte(table, 0x11) & kCodeMask, kAuto1);
  EXPECT_EQ(lookupStatusByte(table, 0x12) & kCodeMask, kDownloaded);
  // The newest entries are there; the oldest GRAB ones made room for them.
  EXPECT_TRUE(lookupRequestRecord(table, 0x100 + 999));
  EXPECT_FALSE(lookupRequestRecord(table, 0x100));
}

TEST_F(RequestTableTest, WritersIgnoreFileZeroAndEmptyTables) {
  EXPECT_EQ(SetRequestStatus(table, 0, kAuto, 1), 0);
  EXPECT_FALSE(SetFileStatus(table, 0, kAuto, 1));
  // A refused write must leave every byte as it was. File number 0 would otherwise produce a
  // record that counts as free.
  EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(SetRequestStatus({}, 5, kAuto, 1), 0);
  // Eight bytes are one short of a record, so this table has no room for any file.
  EXPECT_FALSE(SetFileStatus(table.first(8), 5, kAuto, 1));
}

// Unlike the engine's writer, this one does not carry the requested flag over: ERROR on a
// requested record gives 0x82 here and 0x92 there. The flag follows from the new code alone, as in
// 0x96 for AUTO2.
TEST_F(RequestTableTest, BrowserWriterReplacesTheByte) {
  struct Case {
    std::uint8_t oldByte, code, newByte;
  } cases[] = {
      {kAuto | kRequestedFlag, kGrab, 0x84},
      {kGrab, kAuto2, 0x96},
      {kDownloaded, kNever, 0x81},  // the operator may overrule DOWNLOADED
      {kNever | kRequestedFlag, kError, 0x82},
  };
  for (const auto& c : cases) {
    storage.fill(0);
    put(10, 0x99, 777, c.oldByte);
    EXPECT_TRUE(SetFileStatus(table, 0x99, c.code, 2000));
    // The old stamp 777 stays and the 2000 passed in is ignored, because the file already has a
    // record.
    EXPECT_EQ(readRequestRecord(table, 10), (RequestRecord{0x99, 777, c.newByte}));
  }
}

TEST_F(RequestTableTest, WordsAndLetters) {
  EXPECT_EQ(statusWord(kNone), " ");
  EXPECT_EQ(statusWord(kDownloaded), "DOWNLOADED");
  EXPECT_EQ(statusWord(kMine), "MINE");
  EXPECT_EQ(statusWord(11), "");
  std::string engine, browser;
  // The loop goes one past the last code, 10, to pin the fallback: the engine shows 11 as g, the
  // same as GRAB, and the browser shows a question mark. They also differ on codes 0 and 2, which
  // are g for the engine and E for the browser.
  for (std::uint8_t c = 0; c <= 11; ++c) {
    engine += engineStatusLetter(c);
    browser += browserStatusLetter(c);
  }
  EXPECT_EQ(engine, "gNgDg321APMg");
  EXPECT_EQ(browser, "ENEDg321APM?");
}

class TavoInfTest : public RequestTableTest {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() / ("tavoinf-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run under the same process id would upset the count of directory
    // entries in the round trip test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(TavoInfTest, RoundTripKeepsOrClearsTheChangedFlag) {
  put(0, 0x10, 111, kAuto | kRequestedFlag | kChangedFlag);
  // The last record with nearly all bits set shows that the full table is written and that large
  // numbers come back unsigned.
  put(999, 0xFFFFFFFF, 0xFFFFFFFE, kMine | kChangedFlag);
  auto path = dir / "TAVO.INF";

  ASSERT_TRUE(writeTavoInf(path, table, ChangedFlag::Keep));
  EXPECT_EQ(std::filesystem::file_size(path), 9000u);
  RequestTableStorage back{};
  // Filled with a byte other than zero, so anything the reader fails to write shows up in the
  // comparison.
  back.fill(0xEE);
  EXPECT_TRUE(readTavoInf(path, back));
  EXPECT_EQ(back, storage);

  ASSERT_TRUE(writeTavoInf(path, table, ChangedFlag::Clear));
  EXPECT_TRUE(readTavoInf(path, back));
  // Clearing takes off only 0x80; the requested flag stays in the file.
  EXPECT_EQ(readRequestRecord(back, 0).status, kAuto | kRequestedFlag);
  EXPECT_EQ(readRequestRecord(back, 999), (RequestRecord{0xFFFFFFFF, 0xFFFFFFFE, kMine}));
  // The table itself is not touched by a clearing write.
  EXPECT_EQ(readRequestRecord(table, 0).status, kAuto | kRequestedFlag | kChangedFlag);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TavoInfTest, MissingOrShortFile) {
  storage.fill(0xEE);
  // The read fails, but it still zeroes the table, so a caller is left with free records and not
  // with old contents.
  EXPECT_FALSE(readTavoInf(dir / "NONE.INF", table));
  EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [](auto b) { return b == 0; }));

  // 2 whole records and half a third: the half record and the rest are zero.
  std::vector<std::uint8_t> bytes{1, 0, 0, 0, 2, 0, 0, 0, 0x84, 3, 0, 0, 0, 4, 0, 0, 0, 0x8A, 5, 0, 0, 0, 6};
  { std::ofstream(dir / "SHORT.INF", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
  storage.fill(0xEE);
  // A short file still counts as read. Its 23 bytes are two records of 9 and 5 bytes over, which
  // hold a whole file number, 5, that must not appear in the table.
  EXPECT_TRUE(readTavoInf(dir / "SHORT.INF", table));
  EXPECT_EQ(readRequestRecord(table, 0), (RequestRecord{1, 2, 0x84}));
  EXPECT_EQ(readRequestRecord(table, 1), (RequestRecord{3, 4, 0x8A}));
  EXPECT_EQ(readRequestRecord(table, 2), RequestRecord{});
  EXPECT_TRUE(std::all_of(storage.begin() + 18, storage.end(), [](auto b) { return b == 0; }));
}

TEST_F(TavoInfTest, UnwritablePlaceFails) {
  // The writer does not create the folder; it reports the failure by its result.
  EXPECT_FALSE(writeTavoInf(dir / "missing" / "TAVO.INF", table, ChangedFlag::Keep));
}

}  // namespace
