// SPDX-License-Identifier: GPL-3.0-or-later
// The keps store record layout, byte for byte, and the store file.
#include <corvan/shared/keps_store.h>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using namespace corvan::shared;

namespace {

std::vector<std::uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "keps_store_XXXXXX").string();
    m_path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// Every field set to a value whose bytes are easy to spot.
KepsRecord sampleRecord() {
  KepsRecord k = newKepsRecord();
  k.setName("AO-16");
  k.catalogNumber = 0x4FD7;  // 20439
  k.elementSet = 0x0277;
  k.epochRev = 0x01020304;
  k.epochDay = 1.0;
  k.decayRate = 2.0;
  k.inclination = -2.0;
  k.raan = 0.5;
  k.eccentricity = 0.25;
  k.argPerigee = 4.0;
  k.meanAnomaly = 8.0;
  k.meanMotion = 16.0;
  k.stationA = 3.0;
  k.epochYear = 94;
  k.stationB = -2;
  k.stationC = 0x1234;
  std::memcpy(k.stationText.data(), "IC-821H", 7);
  return k;
}

}  // namespace

TEST(KepsRecordLayout, EachFieldSitsAtItsOffsetLittleEndian) {
  const auto bytes = encodeKepsRecord(sampleRecord());
  struct Case {
    std::size_t offset;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {0, {'A', 'O', '-', '1', '6', 0, 0, 0, 0, 0, 0, 0, 0}},
      {13, {0xD7, 0x4F}},
      {15, {0x77, 0x02, 0x00, 0x00}},
      {19, {0x04, 0x03, 0x02, 0x01}},
      {23, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},  // 1.0
      {31, {0, 0, 0, 0, 0, 0, 0x00, 0x40}},  // 2.0
      {39, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},  // -2.0
      {47, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},  // 0.5
      {55, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F}},  // 0.25
      {63, {0, 0, 0, 0, 0, 0, 0x10, 0x40}},  // 4.0
      {71, {0, 0, 0, 0, 0, 0, 0x20, 0x40}},  // 8.0
      {79, {0, 0, 0, 0, 0, 0, 0x30, 0x40}},  // 16.0
      {87, {0, 0, 0, 0, 0, 0, 0x08, 0x40}},  // 3.0
      {95, {94, 0}},
      {97, {0xFE, 0xFF}},
      {99, {0x34, 0x12}},
      {101, {'I', 'C', '-', '8', '2', '1', 'H', 0}},
      {165, {0}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(bytes[c.offset + i], c.expected[i]) << "offset " << c.offset + i;
  }
  const auto back = decodeKepsRecord(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameBytes(*back, sampleRecord()));
  EXPECT_EQ(back->nameText(), "AO-16");
  EXPECT_EQ(back->stationB, -2);
}

TEST(KepsRecordLayout, NewRecordIsZeroExceptFieldsBAndC) {
  const auto bytes = encodeKepsRecord(newKepsRecord());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t expected = (i == 97 || i == 99) ? 0x0F : (i == 98 || i == 100) ? 0x27 : 0;
    EXPECT_EQ(bytes[i], expected) << "offset " << i;
  }
  EXPECT_TRUE(newKepsRecord().isFree());
}

// Whatever the tracking program left in a record (bytes after the names' NUL,
// NaN payloads) comes back unchanged when the record is written again.
TEST(KepsRecordLayout, ArbitraryBytesSurviveARoundTrip) {
  std::mt19937 rng(166);
  for (int round = 0; round < 200; ++round) {
    std::array<std::uint8_t, kKepsRecordSize> raw{};
    for (auto& b : raw) b = static_cast<std::uint8_t>(rng());
    const auto record = decodeKepsRecord(raw);
    ASSERT_TRUE(record);
    ASSERT_EQ(encodeKepsRecord(*record), raw);
  }
}

TEST(KepsRecordLayout, TooFewBytesAreNoRecord) {
  const std::vector<std::uint8_t> bytes(kKepsRecordSize - 1, 0x41);
  EXPECT_FALSE(decodeKepsRecord(bytes));
}

TEST(KepsRecordName, CutToTwelveCharactersAndReadUpToTheNul) {
  KepsRecord k = newKepsRecord();
  k.setName("A-VERY-LONG-SATELLITE");
  EXPECT_EQ(k.nameText(), "A-VERY-LONG-");
  EXPECT_EQ(k.name[12], '\0');
  k.setName("");
  EXPECT_TRUE(k.isFree());
  // A file may hold 13 characters without a NUL: all 13 are the name.
  std::array<std::uint8_t, kKepsRecordSize> raw = encodeKepsRecord(newKepsRecord());
  std::memset(raw.data(), 'X', 13);
  EXPECT_EQ(decodeKepsRecord(raw)->nameText(), std::string(13, 'X'));
}

TEST(KepsStoreCodec, ShortDataKeepsTheWholeRecordsAndFillsTheRest) {
  KepsStore store = newKepsStore();
  store[0] = sampleRecord();
  store[1] = sampleRecord();
  store[1].setName("DO-17");
  const auto full = encodeKepsStore(store);
  ASSERT_EQ(full.size(), 8300u);
  // Two and a half records: the half is not trusted.
  const std::vector<std::uint8_t> part(full.begin(), full.begin() + 2 * 166 + 83);
  std::vector<std::uint8_t> damaged = part;
  for (std::size_t i = 2 * 166; i < damaged.size(); ++i) damaged[i] = 0x55;
  const KepsStore back = decodeKepsStore(damaged);
  EXPECT_TRUE(sameBytes(back[0], store[0]));
  EXPECT_TRUE(sameBytes(back[1], store[1]));
  for (std::size_t i = 2; i < kKepsRecordCount; ++i) EXPECT_TRUE(sameBytes(back[i], newKepsRecord())) << i;
  EXPECT_TRUE(sameBytes(decodeKepsStore({})[49], newKepsRecord()));
}

TEST(KepsEpoch, LaterMeansGreaterYearOrSameYearGreaterDay) {
  struct Case {
    int candidateYear;
    double candidateDay;
    int storedYear;
    double storedDay;
    bool later;
  };
  const Case cases[] = {
      {94, 346.5, 94, 340.2, true},   // later day
      {94, 340.2, 94, 340.2, false},  // same epoch
      {94, 340.1, 94, 340.2, false},  // older day
      {95, 1.0, 94, 365.9, true},     // new year, small day
      {93, 365.9, 94, 1.0, false},    // older year, large day
      {0, 10.0, 99, 10.0, true},      // 2000 comes after 1999
      {99, 10.0, 1, 10.0, false},     // 1999 comes before 2001
      {56, 1.0, 57, 1.0, true},       // 2056 after 1957: the window's edges
      {26, 100.0, 26, 99.0, true},    // same year, later day
      {94, 1.0, 0, 0.0, true},        // against a new record, which has no epoch
  };
  for (const Case& c : cases) {
    KepsRecord a = newKepsRecord(), b = newKepsRecord();
    a.epochYear = static_cast<std::int16_t>(c.candidateYear);
    a.epochDay = c.candidateDay;
    b.epochYear = static_cast<std::int16_t>(c.storedYear);
    b.epochDay = c.storedDay;
    EXPECT_EQ(isLaterEpoch(a, b), c.later) << c.candidateYear << "/" << c.candidateDay;
  }
}

TEST(KepsReplace, TakesTheElementsAndKeepsNameAndStationFields) {
  const KepsRecord stored = sampleRecord();
  KepsRecord candidate = newKepsRecord();
  candidate.setName("OTHER");
  candidate.catalogNumber = stored.catalogNumber;
  candidate.elementSet = 700;
  candidate.epochYear = 95;
  candidate.epochDay = 12.5;
  candidate.meanMotion = 14.3;
  const KepsRecord merged = replaceElements(stored, candidate);
  EXPECT_EQ(merged.nameText(), "AO-16");
  EXPECT_EQ(merged.stationA, 3.0);
  EXPECT_EQ(merged.stationB, -2);
  EXPECT_EQ(merged.stationC, 0x1234);
  EXPECT_EQ(merged.stationText, stored.stationText);
  EXPECT_EQ(merged.elementSet, 700);
  EXPECT_EQ(merged.epochYear, 95);
  EXPECT_EQ(merged.epochDay, 12.5);
  EXPECT_EQ(merged.meanMotion, 14.3);
}

TEST(KepsSlots, CatalogSearchSkipsFreeSlots) {
  KepsStore store = newKepsStore();
  store[0].catalogNumber = 20439;  // freed by the tracking program, number left behind
  store[3] = sampleRecord();
  store[5] = sampleRecord();
  EXPECT_EQ(findCatalogSlot(store, 20439), 3);
  EXPECT_EQ(findCatalogSlot(store, 1), -1);
  EXPECT_EQ(firstFreeSlot(store), 0);
  for (auto& r : store) r.setName("X");
  EXPECT_EQ(firstFreeSlot(store), -1);
}

TEST(KepsStoreFile, WriteReplacesTheWholeFileAndKeepsItsMode) {
  TempDir dir;
  const fs::path file = dir.path() / "CORVAN.KEP";
  writeBytes(file, std::vector<std::uint8_t>(100, 0xEE));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

  KepsStore store = newKepsStore();
  store[7] = sampleRecord();
  ASSERT_TRUE(writeKepsStoreFile(file, store));
  const auto bytes = readBytes(file);
  ASSERT_EQ(bytes.size(), 8300u);
  const auto expected = encodeKepsStore(store);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but the store is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  const auto back = readKepsStoreFile(file);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameBytes((*back)[7], store[7]));
}

TEST(KepsStoreFile, FailuresLeaveTheOldFileAndReportFalse) {
  TempDir dir;
  EXPECT_FALSE(readKepsStoreFile(dir.path() / "CORVAN.KEP"));
  EXPECT_FALSE(readKepsStoreFile(dir.path()));  // a folder is no store
  EXPECT_FALSE(writeKepsStoreFile(dir.path() / "missing" / "CORVAN.KEP", newKepsStore()));

  // The rename fails (a folder stands where the store should be): the
  // temporary file is removed and nothing else changes.
  const fs::path blocked = dir.path() / "CORVAN.KEP";
  fs::create_directory(blocked);
  writeBytes(blocked / "inside", {1, 2, 3});
  EXPECT_FALSE(writeKepsStoreFile(blocked, newKepsStore()));
  EXPECT_TRUE(fs::is_directory(blocked));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The write fails half way (a full disk; here a file size limit, which
// holds for root too) or cannot start (a read-only folder, for others than
// root): the old store stays whole and no temporary file is left.
TEST(KepsStoreFile, FailedWriteKeepsTheOldStore) {
  TempDir dir;
  const fs::path file = dir.path() / "CORVAN.KEP";
  const std::vector<std::uint8_t> old(8300, 0x11);
  writeBytes(file, old);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(writeKepsStoreFile(file, newKepsStore()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut write was reported as written";
  EXPECT_EQ(readBytes(file), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  if (::geteuid() != 0) {  // root writes into read-only folders
    ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
    EXPECT_FALSE(writeKepsStoreFile(file, newKepsStore()));
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readBytes(file), old);
  }
}

// A link to the store kept elsewhere stays a link, and its target gets the
// update; a FIFO under the store's name is refused at once, not waited on.
TEST(KepsStoreFile, LinksAreFollowedAndOnlyRegularFilesAreStores) {
  TempDir dir;
  const fs::path target = dir.path() / "tracker" / "STATION.KEP";
  fs::create_directory(target.parent_path());
  writeBytes(target, std::vector<std::uint8_t>(8300, 0));
  const fs::path link = dir.path() / "CORVAN.KEP";
  fs::create_symlink(target, link);
  KepsStore store = newKepsStore();
  store[3].setName("AO-16");
  ASSERT_TRUE(writeKepsStoreFile(link, store));
  EXPECT_TRUE(fs::is_symlink(link));
  const auto back = readKepsStoreFile(target);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[3].nameText(), "AO-16");

  const fs::path fifo = dir.path() / "FIFO.KEP";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(readKepsStoreFile(fifo));
  EXPECT_FALSE(writeKepsStoreFile(fifo, store));
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}
