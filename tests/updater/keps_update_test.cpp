// SPDX-License-Identifier: GPL-3.0-or-later
// A whole run over a keps file: store read, merged and rewritten.
#include <corvan/updater/keps_update.h>

#include <corvan/shared/keps_store.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using namespace corvan::shared;
using corvan::updater::updateStoreFromVerbose;

namespace {

const fs::path kData = fs::path(CORVAN_TEST_DATA_DIR) / "keps";

std::vector<std::uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class KepsUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "keps_update_XXXXXX").string();
    m_dir = ::mkdtemp(t.data());
    m_store = m_dir / "CORVAN.KEP";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  KepsStore store() const {
    const auto s = readKepsStoreFile(m_store);
    EXPECT_TRUE(s);
    return s.value_or(newKepsStore());
  }

  fs::path m_dir;
  fs::path m_store;
};

}  // namespace

TEST_F(KepsUpdate, MissingStoreIsCreatedWithFreeSlotsAround) {
  const auto r = updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true);
  EXPECT_TRUE(r.kepsFileOpened);
  EXPECT_TRUE(r.storeWritten);
  EXPECT_EQ(r.counts.added, 4);
  ASSERT_EQ(fs::file_size(m_store), 8300u);

  const KepsStore s = store();
  const char* names[] = {"AO-16", "DO-17", "WO-18", "UO-22"};
  const std::uint16_t catalogs[] = {20439, 20440, 20441, 21575};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].nameText(), names[i]);
    EXPECT_EQ(s[i].catalogNumber, catalogs[i]);
    EXPECT_EQ(s[i].epochYear, 94);
    EXPECT_EQ(s[i].stationB, 9999);
    EXPECT_EQ(s[i].stationC, 9999);
  }
  EXPECT_NEAR(s[3].epochDay, 341.09466270, 1e-9);
  EXPECT_DOUBLE_EQ(s[3].meanMotion, 14.36957210);
  EXPECT_EQ(s[3].epochRev, 17618);
  const auto bytes = readBytes(m_store);
  for (std::size_t i = 4; i < kKepsRecordCount; ++i) {
    const auto expected = encodeKepsRecord(newKepsRecord());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<long>(166 * i))) << i;
  }
}

TEST_F(KepsUpdate, NewerSetChangesOnlyTheRecordWithALaterEpoch) {
  ASSERT_TRUE(updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true).storeWritten);
  // The tracking program's own fields in DO-17's record must survive.
  KepsStore s = store();
  s[1].stationB = 42;
  s[1].stationText[0] = 'T';
  ASSERT_TRUE(writeKepsStoreFile(m_store, s));
  const auto before = readBytes(m_store);

  const auto r = updateStoreFromVerbose(kData / "verbose-week2.txt", m_store, true);
  EXPECT_EQ(r.counts.replaced, 1);
  EXPECT_EQ(r.counts.unchanged, 2);
  const auto after = readBytes(m_store);
  ASSERT_EQ(after.size(), 8300u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i < 166 || i >= 2 * 166) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }

  const KepsRecord do17 = store()[1];
  EXPECT_EQ(do17.nameText(), "DO-17");  // not the set's "PACSAT-DO17"
  EXPECT_EQ(do17.elementSet, 635);
  EXPECT_NEAR(do17.epochDay, 346.12345678, 1e-9);
  EXPECT_EQ(do17.stationB, 42);
  EXPECT_EQ(do17.stationText[0], 'T');
}

TEST_F(KepsUpdate, AppendOffAddsNothingButStillUpdates) {
  ASSERT_TRUE(updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, false).storeWritten);
  for (const auto& r : store()) EXPECT_TRUE(r.isFree());
  EXPECT_EQ(fs::file_size(m_store), 8300u);
}

TEST_F(KepsUpdate, UnreadableKepsFileLeavesTheStoreAlone) {
  // No store: none is created.
  auto r = updateStoreFromVerbose(m_dir / "missing.txt", m_store, true);
  EXPECT_FALSE(r.kepsFileOpened);
  EXPECT_FALSE(fs::exists(m_store));
  // A short, damaged store: not rewritten either.
  writeText(m_store, "short");
  r = updateStoreFromVerbose(m_dir, m_store, true);  // a folder cannot be read as a keps file
  EXPECT_FALSE(r.kepsFileOpened);
  EXPECT_EQ(fs::file_size(m_store), 5u);
}

TEST_F(KepsUpdate, WholeStoreIsRewrittenEvenWithoutBlocks) {
  // A store cut short keeps its whole records and is made whole again.
  ASSERT_TRUE(updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true).storeWritten);
  fs::resize_file(m_store, 2 * 166 + 10);
  writeText(m_dir / "empty.txt", "no keps today\n");
  const auto r = updateStoreFromVerbose(m_dir / "empty.txt", m_store, true);
  EXPECT_TRUE(r.storeWritten);
  ASSERT_EQ(fs::file_size(m_store), 8300u);
  const KepsStore s = store();
  EXPECT_EQ(s[0].nameText(), "AO-16");
  EXPECT_EQ(s[1].nameText(), "DO-17");
  EXPECT_TRUE(s[2].isFree());
}

TEST_F(KepsUpdate, StoreThatCannotBeWrittenIsReported) {
  const auto r = updateStoreFromVerbose(kData / "verbose-week1.txt", m_dir / "gone" / "CORVAN.KEP", true);
  EXPECT_TRUE(r.kepsFileOpened);
  EXPECT_FALSE(r.storeWritten);
}

// Starting from new records over a store that is there would wipe the
// tracking program's satellites: such a store is left as it is.
TEST_F(KepsUpdate, StoreThatCannotBeReadIsLeftAlone) {
  fs::create_directory(m_store);
  auto r = updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true);
  EXPECT_TRUE(r.kepsFileOpened);
  EXPECT_TRUE(r.storeUnreadable);
  EXPECT_FALSE(r.storeWritten);
  EXPECT_TRUE(fs::is_directory(m_store));
  fs::remove(m_store);

  if (::geteuid() == 0) return;  // root reads any file
  writeText(m_store, std::string(8300, 'k'));
  ASSERT_EQ(::chmod(m_store.c_str(), 0), 0);
  r = updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true);
  EXPECT_TRUE(r.storeUnreadable);
  ::chmod(m_store.c_str(), 0600);
  EXPECT_EQ(readBytes(m_store), std::vector<std::uint8_t>(8300, 'k'));
}

// Week 2's DO-17 set, later than the stored one, with its mean motion and
// eccentricity lines lost: the stored elements stay as they were.
TEST_F(KepsUpdate, LaterSetWithLinesMissingKeepsTheStoredElements) {
  ASSERT_TRUE(updateStoreFromVerbose(kData / "verbose-week1.txt", m_store, true).storeWritten);
  const KepsRecord before = store()[0];
  writeText(m_dir / "cut.txt",
            "Satellite: AO-16\nCatalog number: 20439\nEpoch time: 94350.5\nElement set: 700\n"
            "Inclination: 98.6 deg\nRA of node: 70.1 deg\nArg of perigee: 200.0 deg\n"
            "Mean anomaly: 100.0 deg\nDecay rate: 1e-07 rev/day^2\n");
  const auto r = updateStoreFromVerbose(m_dir / "cut.txt", m_store, true);
  EXPECT_EQ(r.counts.incomplete, 1);
  EXPECT_EQ(r.counts.replaced, 0);
  EXPECT_TRUE(r.storeUnchanged);
  EXPECT_TRUE(sameBytes(store()[0], before));
  EXPECT_NE(store()[0].meanMotion, 0.0);
}

// A FIFO given as the keps file would block the updater for ever.
TEST_F(KepsUpdate, FifoIsNotAKepsFile) {
  const fs::path fifo = m_dir / "keps.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto r = updateStoreFromVerbose(fifo, m_store, true);
  EXPECT_FALSE(r.kepsFileOpened);
  EXPECT_FALSE(fs::exists(m_store));
}
