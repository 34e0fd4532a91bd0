// SPDX-License-Identifier: GPL-3.0-or-later
// One start of the updater without its window: which notices, and when the
// tracking program is told.
#include <corvan/updater/orrery_run.h>

#include <corvan/shared/keps_store.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using namespace corvan::updater;

namespace {

const fs::path kData = fs::path(CORVAN_TEST_DATA_DIR) / "keps";

// Keeps both kinds of call in one list, so a test can compare their order as well as their
// content. A notice becomes "text|caption|icon", with "i" for information and "!" for any other
// icon.
struct RecordingHost : OrreryHost {
  void tellHelmsman() override { events.push_back("2037"); }
  void showNotice(const Notice& n) override {
    events.push_back(n.text + "|" + n.caption + "|" + (n.icon == NoticeIcon::Information ? "i" : "!"));
  }
  std::vector<std::string> events;
};

class OrreryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "orrery_run_XXXXXX").string();
    m_dir = ::mkdtemp(t.data());
    // Just the path is set; no store exists until a run writes one, so each test begins without a
    // store unless it makes one itself.
    m_settings.storeFile = m_dir / "CORVAN.KEP";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path m_dir;
  OrrerySettings m_settings;
  RecordingHost m_host;
};

}  // namespace

TEST_F(OrreryRun, SuccessTellsHelmsmanThenShowsTheNotice) {
  const std::string file = (kData / "verbose-week1.txt").string();
  const auto r = runOrrery({file, KepsLayout::Verbose}, m_settings, m_host);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.update.counts.added, 4);
  // Comparing the whole list checks the order and also that nothing else was sent or shown.
  EXPECT_EQ(m_host.events,
            (std::vector<std::string>{"2037", "Your keps file has been updated from the file verbose-week1.txt.|Orrery|i"}));
  EXPECT_EQ(fs::file_size(m_settings.storeFile), 8300u);
}

// A file with nothing newer in it (the same sets again, or no sets at all:
// random bytes) leaves the store as it was and says so; the tracking
// program is not told, and "updated" is not claimed.
TEST_F(OrreryRun, NothingNewerIsSaidAndTheStoreIsLeftAlone) {
  const std::string week1 = (kData / "verbose-week1.txt").string();
  runOrrery({week1, KepsLayout::Verbose}, m_settings, m_host);
  // Taken after the first run has written the store. Writing the same bytes again would pass the
  // content check, but would move this time.
  const auto stamp = fs::last_write_time(m_settings.storeFile);
  std::ifstream in(m_settings.storeFile, std::ios::binary);
  const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  // 1 << 20 is 1,048,576 bytes, so the reader also has to get through a long file without finding
  // a set.
  std::string noise(1 << 20, '\0');
  unsigned x = 12345;
  // The unsigned product wraps modulo 2^32, which is well defined, and the shift takes the top 8
  // of the 32 bits. The fixed start value gives the same bytes on each run, so a failure can be
  // repeated.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  const fs::path random = m_dir / "RANDOM.TXT";
  std::ofstream(random, std::ios::binary) << noise;
  for (const std::string& file : {week1, random.string()}) {
    // Clears the events of the previous run, so exactly one notice is expected for each file and
    // no "2037" before it.
    m_host.events.clear();
    const auto r = runOrrery({file, KepsLayout::Verbose}, m_settings, m_host);
    EXPECT_TRUE(r.update.storeUnchanged) << file;
    ASSERT_EQ(m_host.events.size(), 1u) << file;
    EXPECT_EQ(m_host.events[0], "No newer keps in " + fs::path(file).filename().string() + "|Orrery|i");
  }
  // A new stream is needed, since the first has been read to its end.
  std::ifstream again(m_settings.storeFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), before);
  EXPECT_EQ(fs::last_write_time(m_settings.storeFile), stamp);
}

TEST_F(OrreryRun, WindowsStylePathIsReadAndItsLastPartNamed) {
  fs::copy_file(kData / "verbose-week1.txt", m_dir / "AMSAT.TXT");
  // On Linux a backslash is an ordinary character in a file name, so this string opens the copied
  // file only if the run turns it into a folder separator.
  const std::string stored = m_dir.string() + "\\AMSAT.TXT";
  runOrrery({stored, KepsLayout::Verbose}, m_settings, m_host);
  ASSERT_EQ(m_host.events.size(), 2u);
  EXPECT_EQ(m_host.events[1], "Your keps file has been updated from the file AMSAT.TXT.|Orrery|i");
}

TEST_F(OrreryRun, UnopenableKepsFileShowsTheErrorAndTouchesNothing) {
  // The path is handed over in full and comes back in full as the caption, unlike the success
  // notice, which names the last part of it.
  const std::string file = (m_dir / "nope.txt").string();
  runOrrery({file, KepsLayout::Verbose}, m_settings, m_host);
  EXPECT_EQ(m_host.events, (std::vector<std::string>{"File unable to be opened|" + file + "|!"}));
  EXPECT_FALSE(fs::exists(m_settings.storeFile));
}

TEST_F(OrreryRun, UnwritableStoreIsNotReportedAsUpdated) {
  // The folder "gone" does not exist. A missing store is a valid start, so reading passes and the
  // failure comes at the write. The list has no "2037", so the tracking program is not told
  // either.
  m_settings.storeFile = m_dir / "gone" / "CORVAN.KEP";
  runOrrery({(kData / "verbose-week1.txt").string(), KepsLayout::Verbose}, m_settings, m_host);
  EXPECT_EQ(m_host.events,
            (std::vector<std::string>{"Keps store unable to be written|" + m_settings.storeFile.string() + "|!"}));
}

TEST_F(OrreryRun, UnreadableStoreIsNeitherRewrittenNorReportedAsUpdated) {
  // A folder in the store's place exists but cannot be read as a file, which is a different case
  // from a missing store. It works for root too, where file permissions would not stop the read.
  fs::create_directory(m_settings.storeFile);
  runOrrery({(kData / "verbose-week1.txt").string(), KepsLayout::Verbose}, m_settings, m_host);
  EXPECT_EQ(m_host.events,
            (std::vector<std::string>{"Keps store unable to be read|" + m_settings.storeFile.string() + "|!"}));
  EXPECT_TRUE(fs::is_directory(m_settings.storeFile));
}

TEST_F(OrreryRun, TwoLineLayoutDoesNothing) {
  // Three bytes that a run would replace; the file given is a valid Verbose one, so it is the
  // layout alone that stops the work.
  std::ofstream(m_settings.storeFile) << "old";
  const auto r = runOrrery({(kData / "verbose-week1.txt").string(), KepsLayout::TwoLine}, m_settings, m_host);
  EXPECT_FALSE(r.ran);
  EXPECT_TRUE(m_host.events.empty());
  EXPECT_EQ(fs::file_size(m_settings.storeFile), 3u);
}

TEST(OrrerySettings, StorePathAndAppendFromCorvanIni) {
  std::string t = (fs::temp_directory_path() / "orrery_ini_XXXXXX").string();
  const fs::path dir = ::mkdtemp(t.data());
  struct Case {
    std::string ini;
    fs::path store;
    bool append;
  };
  // The first case has no Keps Append key and expects appending to be on. The second writes
  // section and key in lower case and joins the folder with a backslash. In the third, 7 counts as
  // on, as a value other than 0.
  const Case cases[] = {
      {"[General]\nCorvan Directory=" + (dir / "suite").string() + "\n", dir / "suite" / "CORVAN.KEP", true},
      {"[general]\ncorvan directory=" + dir.string() + "\\suite\n[Mailroom]\nKeps Append=0\n",
       dir / "suite" / "CORVAN.KEP", false},
      // No folder given: the configuration folder, where CORVAN.INI is.
      {"[Mailroom]\nKeps Append=7\n", dir / "CORVAN.KEP", true},
  };
  ::setenv("CORVAN_HOME", dir.c_str(), 1);
  for (const Case& c : cases) {
    // Each case overwrites the same file, and the stream is closed before a new Profile reads it,
    // so no setting carries over from the case before.
    std::ofstream(dir / "CORVAN.INI") << c.ini;
    const auto s = loadOrrerySettings(corvan::platform::Profile(dir / "CORVAN.INI"));
    EXPECT_EQ(s.storeFile, c.store) << c.ini;
    EXPECT_EQ(s.append, c.append) << c.ini;
  }
  fs::remove_all(dir);
}
