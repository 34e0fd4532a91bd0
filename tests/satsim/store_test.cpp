// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's file store and the sample set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <corvan/satsim/describe.h>
#include <corvan/satsim/file_store.h>
#include <corvan/satsim/samples.h>
#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

using namespace corvan;
using Bytes = std::vector<std::uint8_t>;

// Each file must pass the checksum and size checks by itself, while the three flags gather over
// the whole set: it is enough that one file is addressed to the caller, one has type 8 and one has
// type 15 with a large body.
TEST(SatsimStore, SamplesAreRealFilesWithCorrectChecksums) {
  const auto files = satsim::sampleFiles("VK2XYZ", 1700000000, satsim::Elements{});
  ASSERT_EQ(files.size(), 4u);
  bool addressed = false, keps = false, picture = false;
  for (const auto& f : files) {
    const auto check = shared::checkPfhFile(f.bytes);
    EXPECT_TRUE(check.isPfh && check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk &&
                check.bodyOffsetOk)
        << f.diskName;
    const auto fields = shared::readPfhFields(f.bytes);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->fileNumber, 0u) << "not yet on a satellite";
    addressed |= fields->destination == "VK2XYZ";
    keps |= fields->fileType == 8u;
    // The body is what remains after bodyOffset, so a long header cannot make a small file count
    // as a picture.
    picture |= fields->fileType == 15u && f.bytes.size() - *fields->bodyOffset > 1000;
  }
  EXPECT_TRUE(addressed && keps && picture);
}

// Adds three files with awkward times, checks that record and header agree, then offers files the
// store must refuse and checks that they leave it as it was.
TEST(SatsimStore, NumbersAndUploadTimesOrderTheDirectory) {
  satsim::FileStore store(0x2A0);
  const auto files = satsim::sampleFiles("N0CALL", 1700000000, satsim::Elements{});
  // Upload times out of order and equal: the store keeps them rising.
  const std::uint32_t times[] = {1700000500, 1700000100, 1700000100};
  // The second time is 400 seconds before the first and the third equals the second, so the store
  // has to move both to get a strictly rising row.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.add(files[static_cast<std::size_t>(i)].bytes, times[i], ""));
  ASSERT_EQ(store.size(), 3u);
  std::uint32_t previous = 0, expectNumber = 0x2A0;
  for (const auto& f : store.files()) {
    EXPECT_GT(f.uploadTime, previous);
    previous = f.uploadTime;
    EXPECT_EQ(f.number, expectNumber++);
    // The fields are read back from the stored bytes, which shows that number and time were
    // written into the header itself and its checksum made to match.
    const auto fields = shared::readPfhFields(f.bytes);
    EXPECT_EQ(fields->fileNumber, f.number);
    EXPECT_EQ(fields->uploadTime, f.uploadTime);
    EXPECT_EQ(f.headerLength, fields->headerEnd);
    EXPECT_TRUE(shared::checkPfhFile(f.bytes).headerChecksumOk);
  }
  // Files the satellite cannot take, and why.
  std::vector<shared::PfhItem> big{shared::PfhItem::number(shared::pfh_id::kFileSize, 0, 4)};
  // Four descriptions of 200 characters make 800 bytes of text, past the 768 limit before any item
  // overhead is counted.
  for (int i = 0; i < 4; ++i) big.push_back(shared::PfhItem::text(shared::pfh_id::kFileDescription, std::string(200, 'x')));
  const auto longHeader = *shared::writePfhFile(big, Bytes{1, 2, 3});
  Bytes cutHeader = files[0].bytes;
  // The first bytes stay intact, so this file is refused for its missing header end and not for
  // its magic, although both give NotPfh.
  cutHeader.resize(20);
  struct Case {
    const char* what;
    Bytes file;
    satsim::StoreError error;
  };
  for (const auto& c : {Case{"no magic", Bytes{0xAA, 0x56, 0, 0, 0}, satsim::StoreError::NotPfh},
                        Case{"header cut short", cutHeader, satsim::StoreError::NotPfh},
                        Case{"header over 768 bytes", longHeader, satsim::StoreError::HeaderTooLong}}) {
    satsim::StoreError error{};
    EXPECT_FALSE(store.add(c.file, 1700000000, "", &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // The three refused files must not have been stored.
  EXPECT_EQ(store.size(), 3u);
}

TEST(SatsimStore, FolderLoadSkipsWhatIsNotAPacsatFile) {
  // The process id keeps test runs at the same time out of each other's folder; remove_all clears
  // what an earlier run with the same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("satsim-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(satsim::writeSamples(dir.string(), satsim::sampleFiles("N0CALL", 1700000000, {}), &error)) << error;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the folder is loaded.
  std::ofstream(dir / "0-readme.txt") << "not a satellite file";
  std::vector<std::string> skipped;
  satsim::FileStore store;
  // The last file gets the given time and those before it go back in steps of 300 seconds. The
  // skipped file takes no step: four files have three gaps, so the first is at 1700003600 - 900 =
  // 1700002700.
  EXPECT_EQ(store.loadFolder(dir.string(), 1700003600, 300,
                             [&](const std::string& name, satsim::StoreError) { skipped.push_back(name); }),
            4u);
  EXPECT_EQ(skipped, std::vector<std::string>{"0-readme.txt"});
  EXPECT_EQ(store.files().back().uploadTime, 1700003600u);
  EXPECT_EQ(store.files().front().uploadTime, 1700003600u - 3 * 300);
  std::filesystem::remove_all(dir);
}

// A file served before keeps its number after a restart; a file without one
// (or with a number another file took first) is numbered above them all.
TEST(SatsimStore, FolderLoadKeepsTheNumbersTheHeadersGive) {
  const auto dir = std::filesystem::temp_directory_path() / ("satsim-numbers-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto samples = satsim::sampleFiles("N0CALL", 1700000000, {});
  // Gives a sample the header of a file that has already been on a satellite, under the number
  // wanted.
  const auto numbered = [&](std::size_t sample, std::uint32_t number) {
    return *satsim::rewriteHeader(samples[sample].bytes, number, 1700000000, "");
  };
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t expected;
  };
  // The highest number in any header is 0x5A1. The file without a number therefore gets 0x5A2 and
  // the second claimant of 0x5A0 gets 0x5A3, although the first of them comes before 0x5A1 by
  // name: numbers can be handed out only once every header has been seen.
  const std::vector<Case> cases = {
      {"a-unnumbered", samples[0].bytes, 0x5A2},
      {"b-own-number", numbered(1, 0x5A0), 0x5A0},
      {"c-low-number", numbered(2, 0x0FE), 0x0FE},  // below the store's first number
      {"d-same-number", numbered(3, 0x5A0), 0x5A3},
      {"e-higher", numbered(0, 0x5A1), 0x5A1},
  };
  for (const auto& c : cases) {
    std::ofstream out(dir / c.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
  }
  satsim::FileStore store;
  // The count must hold before the loop below indexes files() by case.
  ASSERT_EQ(store.loadFolder(dir.string(), 1700003600, 60, {}), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The store lists the files by name here, not by number: 0x0FE stands third. The cases must
    // stay in name order for the indexes to match.
    const auto& f = store.files()[i];
    EXPECT_EQ(f.number, cases[i].expected) << cases[i].name;
    EXPECT_EQ(shared::readPfhFields(f.bytes)->fileNumber, cases[i].expected) << cases[i].name;
  }
  // An upload after the load takes a number nobody has.
  EXPECT_EQ(store.reserveNumber(), 0x5A4u);
  std::filesystem::remove_all(dir);
}

TEST(SatsimStore, DescriptionsOfFilesAndDirectoryStores) {
  satsim::FileStore store;
  for (const auto& f : satsim::sampleFiles("N0DEMO", 1700000000, {})) store.add(f.bytes, 1700000000, "");
  // This refers to an entry inside the store, so nothing may be added while it is in use.
  const auto& hello = store.files()[1];
  Bytes directory;
  // Headers alone are joined, without bodies. The two iterators come from separate header() calls
  // and so must point into the same storage.
  for (const auto& f : store.files()) directory.insert(directory.end(), f.header().begin(), f.header().end());
  Bytes damaged = hello.bytes;
  // One flipped bit in the last byte leaves the header and the size right, so only the body
  // checksum can fail.
  damaged.back() ^= 0x01;

  struct Case {
    const char* what;
    Bytes data;
    std::size_t lines;
    bool flagged;
  };
  // A directory store has no bodies to check, and that must not be reported as damage. Data that
  // is no PACSAT file gives no lines, so the inner loop does not run for it.
  for (const auto& c : {Case{"whole file", hello.bytes, 1, false}, Case{"directory store", directory, 4, false},
                        Case{"damaged body", damaged, 1, true}, Case{"not a PACSAT file", Bytes{'h', 'i'}, 0, false}}) {
    const auto lines = satsim::describePfhData(c.data);
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    for (const auto& l : lines) EXPECT_EQ(l.find("checksum wrong") != std::string::npos, c.flagged) << c.what;
  }
  const auto one = satsim::describePfhData(hello.bytes)[0];
  EXPECT_NE(one.find("HELLO.TXT"), std::string::npos);
  EXPECT_NE(one.find("PACSIM -> N0DEMO"), std::string::npos);
  // The file number stands right-aligned in the first eight columns.
  EXPECT_EQ(one.substr(0, 8), "     101");
}

// A message not yet uploaded carries zero as its number and upload time, while its checksums and
// size must already be right.
TEST(SatsimStore, MessageForUploadIsAComposerStyleFile) {
  const auto m = satsim::sampleMessage("N0DEMO", "ALL", "Greetings", "Hello\n", 1700000000);
  const auto check = shared::checkPfhFile(m);
  EXPECT_TRUE(check.headerChecksumOk && check.bodyChecksumOk && check.fileSizeOk);
  const auto f = shared::readPfhFields(m);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fileNumber, 0u);
  EXPECT_EQ(f->uploadTime, 0u);
  EXPECT_EQ(f->source, "N0DEMO");
  const Bytes body(m.begin() + *f->bodyOffset, m.end());
  // Six bytes of text become seven, as the single LF is stored as CR LF.
  EXPECT_EQ(body, (Bytes{'H', 'e', 'l', 'l', 'o', '\r', '\n'})) << "CR LF line ends";
}
