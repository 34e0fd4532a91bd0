// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/postie/postie.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <corvan/platform/launch.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include "browser_fakes.h"
#include "core/browser.h"
#include "store_fixture.h"

namespace corvan::postie {
namespace {

namespace fs = std::filesystem;
using shared::PfhItem;
namespace id = shared::pfh_id;
namespace fixture = browser::fixture;

// Checks filing at three levels: argument and pattern parsing from tables, fileDownload on bytes
// in memory, and the postie program run in a satellite folder with a Browser reading the result. A
// Download describes one message, and downloadBytes turns it into a complete file with header and
// body. The PostieFiling fixture writes an INI whose folders all lie below one fresh root, so each
// test starts with no earlier results and removes its own. The program test needs its environment
// variables set before the first launch.
struct Download {
  std::uint32_t number = 0x1A2;
  std::uint8_t type = 0;
  std::optional<std::string> destination;
  std::optional<std::string> userFileName;
  std::string name = "MSG", ext = "TXT";
  std::string body = "Hello there\r\n";
};

// Optional items are appended only when set, so a test leaves one out of the header by keeping its
// nullopt. Name and extension are filled to 8 and 3 characters: "BUL123" goes in with two blanks
// behind it, which later show up in the name of the filed bulletin.
std::vector<std::uint8_t> downloadBytes(const Download& d) {
  std::vector<PfhItem> items{
      PfhItem::number(id::kFileNumber, d.number, 4), PfhItem::paddedText(id::kFileName, d.name, 8),
      PfhItem::paddedText(id::kFileExt, d.ext, 3),   PfhItem::number(id::kFileSize, 0, 4),
      PfhItem::number(id::kFileType, d.type, 1),     PfhItem::number(id::kBodyOffset, 0, 2),
      PfhItem::text(id::kSource, "G0ABC"),
  };
  if (d.destination) items.push_back(PfhItem::text(id::kDestination, *d.destination));
  if (d.userFileName) items.push_back(PfhItem::text(id::kUserFileName, *d.userFileName));
  const std::vector<std::uint8_t> body(d.body.begin(), d.body.end());
  return *shared::writePfhFile(std::move(items), body);
}

// Binary mode keeps "\r\n" as it is on every platform, so a body can be compared exactly. A file
// that cannot be opened reads as an empty string, which then fails the comparison with a body that
// has text.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The two parts may come in either order with extra blanks around them. A missing S~ still parses
// and gives an empty satellite, but a missing or empty F~ gives no result at all, since there
// would be nothing to file.
TEST(PostieArguments, SplitAtBlanks) {
  struct Case {
    const char* line;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {"S~AO-16 F~1A2.DL", std::pair<std::string, std::string>{"AO-16", "1A2.DL"}},
      {"S~AO-16 F~*.DL", std::pair<std::string, std::string>{"AO-16", "*.DL"}},
      {"  F~1A2.DL1   S~UO-22 ", std::pair<std::string, std::string>{"UO-22", "1A2.DL1"}},
      {"F~X.DL", std::pair<std::string, std::string>{"", "X.DL"}},
      {"S~AO-16", std::nullopt},
      {"", std::nullopt},
      {"S~AO-16 F~", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = parseArguments(c.line);
    // Asserted first, so that the expected pair is read below only when there is one.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.line;
    if (got) {
      EXPECT_EQ(got->satellite, c.expected->first) << c.line;
      EXPECT_EQ(got->files, c.expected->second) << c.line;
    }
  }
}

// Case is ignored and the pattern has to cover the whole name: "*.DL" takes "1a2.dl" but not
// "1A2.DL1", where a character is left over. A question mark stands for one character, so "?.DL"
// takes "7.DL" and refuses "17.DL".
TEST(PostieArguments, PatternsAsDosMatchesThem) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1A2.DL", "*.DL", true},   {"1a2.dl", "*.DL", true},  {"1A2.DL1", "*.DL", false},
      {"1A2.DLX", "*.DL", false}, {"1A2.ACT", "*.DL", false}, {"7.DL", "?.DL", true},
      {"17.DL", "?.DL", false},   {"1A2.DL1", "1A2.DL1", true},
  };
  for (const auto& [name, pattern, match] : cases) EXPECT_EQ(matchesPattern(name, pattern), match) << name << " " << pattern;
}

class PostieFiling : public ::testing::Test {
 protected:
  // Only sat and run are created here. The folders for messages, bulletins, images and keps do not
  // exist yet, so a test that finds a file there also shows that filing makes the folder.
  void SetUp() override {
    root = fixture::freshFolder("postie");
    for (const char* d : {"sat", "run"}) fs::create_directories(root / d);
    writeIni("");
  }
  void TearDown() override { fs::remove_all(root); }
  // Each call replaces the whole INI with the same base plus extra. The base ends inside
  // [Satellite 1], so extra needs its own section heading unless its keys belong to that
  // satellite.
  void writeIni(const std::string& extra) {
    std::ofstream(root / "CORVAN.INI") << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\n[Satellite 1]\n"
                                          "Name=AO-16\nSatellite Directory=" << (root / "sat").string()
                                       << "\nMessage Directory=" << (root / "msg").string()
                                       << "\nMy Message Directory=" << (root / "mine").string()
                                       << "\nBBS Directory=" << (root / "bbs").string()
                                       << "\nImage Directory=" << (root / "img").string()
                                       << "\nKeps Directory=" << (root / "keps").string() << "\n"
                                       << extra;
  }
  // The profile is read again on each call, so a writeIni made in the middle of a test counts from
  // the next filing on.
  Filed file(const Download& d) {
    return fileDownload(downloadBytes(d), platform::Profile(root / "CORVAN.INI"), 1, root / "sat");
  }

  fs::path root;
};

// Type and destination together choose the folder: type 0 goes to "mine" when addressed to the
// INI's callsign and to "msg" when addressed to ALL. The picture case shows that only the last
// part of a user file name is kept, so "C:\\PICS\\PIC1.GIF" becomes PIC1.GIF under "img".
TEST_F(PostieFiling, EachTypeWhereTheBrowserLooks) {
  struct Case {
    Download download;
    std::optional<fs::path> expected;  // nullopt: not filed
    // Not the same as having a number for a name: the keps file is called 1A7.MSG and still
    // expects false here.
    bool byNumber;
  };
  Download toMe{0x1A2, 0, "G4KLX"};
  Download toAll{0x1A3, 0, "ALL"};
  Download picture{0x1A4, 14, "ALL", "C:\\PICS\\PIC1.GIF"};
  Download bulletin{0x1A5, 1, "ALL", std::nullopt, "BUL123", "TXT"};
  Download bbsMine{0x1A6, 2, "G4KLX"};
  Download keps{0x1A7, 8, "ALL"};
  Download log{0x1A8, 203, "ALL"};
  Download hostile{0x1A9, 14, "ALL", "C:\\x/../../../../.bashrc"};
  const Case cases[] = {
      {toMe, root / "mine" / "1A2.MSG", true},
      {toAll, root / "msg" / "1A3.MSG", true},
      {picture, root / "img" / "PIC1.GIF", false},
      // The name item is blank filled, and the browser keeps the blanks.
      {bulletin, root / "bbs" / "BUL123  .IN", false},
      {bbsMine, root / "mine" / "1A6.MSG", true},
      {keps, root / "keps" / "1A7.MSG", false},
      {log, std::nullopt, false},
      {hostile, root / "img" / "1A9", false},  // a name that climbs: the file number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.download.number);
    const Filed f = file(c.download);
    // Checked before the outcome, because the number is reported even for a download that is not
    // filed, such as the one of type 203.
    EXPECT_EQ(f.fileNumber, c.download.number);
    if (!c.expected) {
      EXPECT_EQ(f.outcome, Outcome::NoPlace);
      continue;
    }
    ASSERT_EQ(f.outcome, Outcome::Filed);
    EXPECT_EQ(f.messageFile, *c.expected);
    EXPECT_EQ(readText(*c.expected), c.download.body);  // the body, without its header
    EXPECT_EQ(f.messageByNumber, c.byNumber);
  }
  EXPECT_FALSE(fs::exists(root / ".bashrc"));
}

TEST_F(PostieFiling, KeptBbsMessagesAndDamagedDownloads) {
  // With this setting the type 2 message to G4KLX, which the test above finds in "mine", gets no
  // place, while a type 1 bulletin is still filed.
  writeIni("[Postie]\nProcess BBS=1\n");
  EXPECT_EQ(file(Download{0x1A6, 2, "G4KLX"}).outcome, Outcome::NoPlace);
  EXPECT_EQ(file(Download{0x1A5, 1, "ALL", std::nullopt, "B", "TXT"}).outcome, Outcome::Filed);
  auto bytes = downloadBytes(Download{});
  EXPECT_EQ(fileDownload(std::span(bytes).first(10), platform::Profile(root / "CORVAN.INI"), 1, root / "sat").outcome,
            Outcome::NotAHeader);
  // The ten-byte span above is a header cut short. Here the length is whole and only the first
  // byte is spoiled, so the opening mark itself must be checked.
  bytes[0] = 0;
  EXPECT_EQ(fileDownload(bytes, platform::Profile(root / "CORVAN.INI"), 1, root / "sat").outcome, Outcome::NotAHeader);
}

// Runs the program as the engine does: in the satellite folder, its two
// arguments in one.
int runPostie(const fs::path& folder, const std::string& args) {
  const fs::path exe = fs::path(CORVAN_BIN_DIR) / "postie";
  const auto started = platform::startProgram(exe, {args}, platform::ShowState::MinNoActive, folder);
  // A failed start and a timeout both return -1, which keeps them apart from the program's own
  // exit codes 0, 1 and 2 tested below.
  if (!started.started()) return -1;
  int status = -1;
  // Polls for up to 1000 rounds of 10 ms, about 10 seconds. The pid is compared because the poll
  // may report other ended programs, and the sleep is skipped once the status is in.
  for (int i = 0; i < 1000 && status < 0; ++i) {
    platform::pollEndedPrograms([&](int pid, int s) {
      if (pid == started.pid) status = s;
    });
    if (status < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

TEST_F(PostieFiling, FinishedDownloadsShowAsMessagesInTheBrowser) {
  setenv("CORVAN_HOME", root.c_str(), 1);
  setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  const fs::path sat = root / "sat";
  std::vector<fixture::FixtureEntry> entries;
  // The browser's marks sit on directory entries, so each download needs an entry in the store
  // before its mark can be looked up.
  for (std::uint32_t n : {0x1A2u, 0x1A3u, 0x1B0u}) {
    fixture::FixtureEntry e;
    e.fileNumber = n;
    e.destination = n == 0x1A2 ? "G4KLX" : "ALL";
    entries.push_back(e);
  }
  fixture::writeStoreFile(sat, 0, entries);
  fixture::writeBytes(sat / "1A2.DL", downloadBytes(Download{0x1A2, 0, "G4KLX"}));
  fixture::writeBytes(sat / "1A3.DL", downloadBytes(Download{0x1A3, 0, "ALL"}));
  fixture::writeBytes(sat / "1B0.DL1", downloadBytes(Download{0x1B0, 0, "ALL"}));
  fixture::writeBytes(sat / "BAD.DL", {0xAA, 0x55, 1});

  // BAD.DL matches the pattern too, yet the exit code is still 0: one unreadable download neither
  // stops the others nor makes the run fail.
  EXPECT_EQ(runPostie(sat, "S~AO-16 F~*.DL"), 0);
  EXPECT_TRUE(fs::exists(sat / "POSTED" / "1A2.DL"));
  EXPECT_TRUE(fs::exists(sat / "POSTED" / "1A3.DL"));
  EXPECT_TRUE(fs::exists(sat / "1B0.DL1"));  // not one of "*.DL"
  EXPECT_TRUE(fs::exists(sat / "BAD.DL"));   // kept for a later look

  const fs::path saved = fs::current_path();
  {
    // Engine, host and clock are declared before the browser that is given them, so they are
    // destroyed after it.
    browser::testing::FakeEngine engine;
    browser::testing::FakeHost host;
    platform::SystemClock clock;
    browser::Browser b(platform::Profile(root / "CORVAN.INI"), engine, host, clock);
    ASSERT_EQ(b.loadSatelliteDirectory(0), browser::LoadOutcome::Loaded);
    // These marks are found on loading, after postie has ended, so they must come from what it
    // left on disk.
    EXPECT_EQ(b.directory().find(0x1A2)->diskMark, 1);
    EXPECT_EQ(b.directory().find(0x1A3)->diskMark, 1);
    EXPECT_EQ(b.directory().find(0x1B0)->diskMark, 0);

    // The single download the engine names by itself.
    EXPECT_EQ(runPostie(sat, "S~ao-16 F~1B0.DL1"), 0);
    // The satellite was given as "ao-16" and still matched AO-16 in the INI. Naming the file in
    // full reaches the .DL1 that "*.DL" passed over.
    EXPECT_EQ(readText(root / "msg" / "1B0.MSG"), "Hello there\r\n");
    EXPECT_TRUE(fs::exists(sat / "POSTED" / "1B0.DL1"));
    b.close();
  }
  fs::current_path(saved);
  // An unknown satellite ends with 1 and an empty argument line with 2, so a caller can tell the
  // two apart.
  EXPECT_EQ(runPostie(sat, "S~NOSUCH F~*.DL"), 1);
  EXPECT_EQ(runPostie(sat, ""), 2);
}

}  // namespace
}  // namespace corvan::postie
