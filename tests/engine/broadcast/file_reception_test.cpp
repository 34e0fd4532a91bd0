// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include <corvan/shared/pfh_writer.h>

#include "broadcast/checkpoint.h"
#include "broadcast/file_reception.h"
#include "broadcast/hole_files.h"
#include "broadcast/request_table.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

namespace rs = shared::request_status;
constexpr std::uint8_t kData = 0x02, kLastByte = 0x20, kLengthField = 0x01;

// A whole broadcast file of `size` bytes with a proper header and checksums.
Bytes makeFile(std::uint32_t fileNumber, std::uint32_t size) {
  using shared::PfhItem;
  std::vector<PfhItem> items{PfhItem::number(1, fileNumber, 4), PfhItem::paddedText(2, "TEST", 8),
                             PfhItem::paddedText(3, "TXT", 3),  PfhItem::number(4, 0, 4),
                             PfhItem::number(9, 0, 2),          PfhItem::number(10, 0, 2),
                             PfhItem::number(11, 0, 2)};
  Bytes body;
  auto probe = shared::writePfhFile(items, body);
  body.resize(size - probe->size());
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return *shared::writePfhFile(items, body);
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

class FileReceptionTest : public ReceptionTest {
 protected:
  void SetUp() override {
    ReceptionTest::SetUp();
    open();
  }
  void frame(std::uint32_t f, std::uint32_t offset, const Bytes& data, std::uint8_t flags = kData,
             std::uint8_t type = 0) {
    fileFrameIn(fileFrame(flags, f, type, offset, data));
  }
  // Sends bytes [from, from + n) of file.
  void part(std::uint32_t f, const Bytes& file, std::size_t from, std::size_t n, std::uint8_t flags = kData) {
    frame(f, static_cast<std::uint32_t>(from), slice(file, from, n), flags);
  }
  const ReceptionSlot* slotOf(std::uint32_t f) const {
    auto i = findSlot(*engine, f);
    return i ? &engine->broadcast.files.downloads[static_cast<std::size_t>(*i)] : nullptr;
  }
  std::vector<Hole> holesOf(std::uint32_t f) const {
    const ReceptionSlot* s = slotOf(f);
    return s ? s->holes.holes() : std::vector<Hole>{};
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(dir.sat() / name); }
};

TEST_F(FileReceptionTest, HolesShrinkAsFramesArriveAndTheHeaderGivesTheSize) {
  engine->settings.newDlSound = true;
  engine->settings.soundType = 2;  // beeps
  const Bytes file = makeFile(0x100, 900);
  part(0x100, file, 0, 200);
  EXPECT_TRUE(sink.logged("File 100 heard"));
  EXPECT_EQ(holesOf(0x100), (std::vector<Hole>{{200, 900}}));
  EXPECT_EQ(slotOf(0x100)->fileSize, 900u);
  EXPECT_TRUE(slotOf(0x100)->sizeKnown);
  EXPECT_EQ(sink.lastPane(0), "     100   1  22    900");

  part(0x100, file, 400, 200);
  EXPECT_EQ(holesOf(0x100), (std::vector<Hole>{{200, 400}, {600, 900}}));
  part(0x100, file, 200, 200);
  EXPECT_EQ(holesOf(0x100), (std::vector<Hole>{{600, 900}}));
  part(0x100, file, 200, 200);  // held already: nothing changes
  EXPECT_EQ(holesOf(0x100), (std::vector<Hole>{{600, 900}}));
  EXPECT_EQ(slotOf(0x100)->bytesReceived, 600u);

  part(0x100, file, 600, 300, kData | kLastByte);
  EXPECT_EQ(slotOf(0x100), nullptr);
  EXPECT_EQ(readFile(dir.sat() / "100.DL"), file);
  EXPECT_FALSE(exists("100.HOL"));
  EXPECT_FALSE(exists("100.ACT"));
  EXPECT_TRUE(sink.logged("File 100 downloaded (checksums OK)"));
  EXPECT_EQ(lookupRequest(*engine, 0x100)->status & rs::kCodeMask, rs::kDownloaded);
  EXPECT_EQ(policy.downloaded, std::vector<std::uint32_t>{0x100});
  EXPECT_EQ(sink.lastPane(0), "");
  EXPECT_EQ(host.started, std::vector<std::string>{"POSTIE.EXE S~SAT F~100.DL"});
  EXPECT_EQ(host.beeps, 1);

  // A DOWNLOADED file is not taken again.
  part(0x100, file, 0, 200);
  EXPECT_EQ(slotOf(0x100), nullptr);
}

TEST_F(FileReceptionTest, WhichFilesAreTaken) {
  struct Case {
    const char* what;
    std::optional<std::uint8_t> status;
    bool grabAll, blockBbs;
    std::uint8_t fileType;
    bool taken;
  };
  const Case cases[] = {
      {"no record, Grab All", std::nullopt, true, false, 0, true},
      {"no record, no Grab All", std::nullopt, false, false, 0, false},
      {"no status, Grab All", rs::kNone, true, false, 0, true},
      {"no status, no Grab All", rs::kNone, false, false, 0, false},
      {"GRAB, Grab All", rs::kGrab, true, false, 0, true},
      {"GRAB, no Grab All", rs::kGrab, false, false, 0, false},
      {"AUTO3 without Grab All", rs::kAuto3, false, false, 0, true},
      {"NEVER", rs::kNever, true, false, 0, false},
      {"ERROR", rs::kError, true, false, 0, false},
      {"DOWNLOADED", rs::kDownloaded, true, false, 0, false},
      {"BBS file blocked", rs::kMine, true, true, 2, false},
      {"gateway file blocked", rs::kMine, true, true, 18, false},
      {"other type not blocked", rs::kMine, true, true, 0, true},
  };
  std::uint32_t f = 0x200;
  for (const Case& c : cases) {
    ++f;
    engine->settings.grabAll = c.grabAll;
    engine->settings.blockBbsFiles = c.blockBbs;
    if (c.status) SetRequestStatus(*engine, f, *c.status);
    frame(f, 0, Bytes(100, 1), kData, c.fileType);
    EXPECT_EQ(slotOf(f) != nullptr, c.taken) << c.what;
    EXPECT_EQ(exists(format("%X.ACT", f)), c.taken) << c.what;
  }
  frame(0, 0, Bytes(10, 1));
  EXPECT_EQ(slotOf(0), nullptr);
}

TEST_F(FileReceptionTest, EleventhFileEvictsTheSlotHeardLongestAgo) {
  for (std::uint32_t f = 1; f <= 10; ++f) {
    frame(f, 0, Bytes(100, static_cast<std::uint8_t>(f)));
    timers.advance(1000);
  }
  frame(3, 100, Bytes(100, 3));  // heard again; 1 stays the oldest
  engine->broadcast.files.dialogSlot = *findSlot(*engine, 1);
  frame(11, 0, Bytes(100, 11));
  EXPECT_EQ(slotOf(1), nullptr);
  EXPECT_NE(slotOf(11), nullptr);
  EXPECT_TRUE(sink.logged("Saving file 1"));
  EXPECT_EQ(engine->broadcast.files.dialogSlot, -1) << "a dialog on the evicted slot lets go";
  const auto hol = decodeFileHoles(readFile(dir.sat() / "1.HOL"));
  ASSERT_TRUE(hol);
  EXPECT_EQ(hol->holes, (std::vector<Hole>{{100, kOpenEnd}}));
  EXPECT_EQ(readFile(dir.sat() / "1.ACT"), Bytes(100, 1));
}

TEST_F(FileReceptionTest, SavedFileResumesFromItsHoleList) {
  const Bytes file = makeFile(0x300, 1000);
  part(0x300, file, 0, 300);
  part(0x300, file, 500, 200);
  close();
  const auto hol = decodeFileHoles(readFile(dir.sat() / "300.HOL"));
  ASSERT_TRUE(hol);
  EXPECT_TRUE(hol->sizeKnown);
  EXPECT_EQ(hol->fileSize, 1000u);
  EXPECT_EQ(hol->holes, (std::vector<Hole>{{300, 500}, {700, 1000}}));

  build();
  open();
  part(0x300, file, 300, 100);
  ASSERT_NE(slotOf(0x300), nullptr);
  EXPECT_EQ(holesOf(0x300), (std::vector<Hole>{{400, 500}, {700, 1000}}));
  EXPECT_EQ(slotOf(0x300)->bytesReceived, 600u);
  part(0x300, file, 400, 100);
  part(0x300, file, 700, 300);
  EXPECT_EQ(readFile(dir.sat() / "300.DL"), file);
}

TEST_F(FileReceptionTest, HoleListNeverClaimsBytesTheActFileLacks) {
  // A saved list says 0..600 is held, but the .ACT is gone or cut short.
  writeFile(dir.sat() / "400.HOL", encodeFileHoles(true, 1000, std::vector<Hole>{{600, 1000}}));
  writeFile(dir.sat() / "400.ACT", Bytes(250, 9));
  frame(0x400, 900, Bytes(10, 1));
  EXPECT_EQ(holesOf(0x400), (std::vector<Hole>{{250, 900}, {910, 1000}}));

  writeFile(dir.sat() / "401.HOL", encodeFileHoles(false, 0, std::vector<Hole>{{600, kOpenEnd}}));
  frame(0x401, 700, Bytes(10, 1));
  EXPECT_EQ(holesOf(0x401), (std::vector<Hole>{{0, 700}, {710, kOpenEnd}}));
}

TEST_F(FileReceptionTest, DamagedOrShortHoleLists) {
  // Short: the holes read are used, with a message; the lost tail is missing.
  Bytes shortList = encodeFileHoles(false, 0, std::vector<Hole>{{100, 200}, {300, kOpenEnd}});
  shortList.resize(shortList.size() - 4);
  writeFile(dir.sat() / "500.HOL", shortList);
  writeFile(dir.sat() / "500.ACT", Bytes(300, 0));
  frame(0x500, 0, Bytes(10, 1));
  EXPECT_TRUE(sink.logged("Error reading 500.HOL"));
  EXPECT_EQ(holesOf(0x500), (std::vector<Hole>{{100, kOpenEnd}}));

  // Out of order and overlapping: put in order, nothing claimed held that was missing.
  writeFile(dir.sat() / "501.HOL",
            encodeFileHoles(false, 0, std::vector<Hole>{{300, kOpenEnd}, {100, 200}, {150, 250}}));
  writeFile(dir.sat() / "501.ACT", Bytes(300, 0));
  frame(0x501, 0, Bytes(10, 1));
  EXPECT_EQ(holesOf(0x501), (std::vector<Hole>{{100, 250}, {300, kOpenEnd}}));

  // A count outside 1..512 is no list: the file starts afresh.
  Bytes bad = encodeFileHoles(false, 0, std::vector<Hole>{{100, 200}});
  bad[6] = 0x01;
  bad[7] = 0x02;  // 513
  writeFile(dir.sat() / "502.HOL", bad);
  frame(0x502, 0, Bytes(10, 1));
  EXPECT_EQ(holesOf(0x502), (std::vector<Hole>{{10, kOpenEnd}}));
}

TEST_F(FileReceptionTest, FrameFormsThatAreNotStored) {
  frame(0x600, 0, Bytes(50, 1));
  ASSERT_NE(slotOf(0x600), nullptr);
  const auto before = holesOf(0x600);
  frame(0x600, 100, Bytes(50, 1), 0);  // no data flag
  frame(0x600, 2048001, Bytes(50, 1));  // beyond the largest offset
  EXPECT_EQ(holesOf(0x600), before);

  // With a length field the data is the counted part only.
  Bytes withLength;
  put16(withLength, 20 << 3);
  withLength.insert(withLength.end(), 30, 7);
  frame(0x600, 50, withLength, kData | kLengthField);
  EXPECT_EQ(holesOf(0x600), (std::vector<Hole>{{70, kOpenEnd}}));
  // A length field claiming more than the frame holds is refused.
  Bytes lying;
  put16(lying, 200 << 3);
  lying.insert(lying.end(), 30, 7);
  frame(0x600, 70, lying, kData | kLengthField);
  EXPECT_EQ(holesOf(0x600), (std::vector<Hole>{{70, kOpenEnd}}));
  EXPECT_EQ(sink.lastStatus(StatusPane::FileBytes).rfind("F:", 0), 0u);
}

// Pieces from the air that no file of this size can hold: beyond the size its
// header declared, or beyond the largest file while the size is unknown.
TEST_F(FileReceptionTest, PiecesBeyondTheDeclaredSizeAreDropped) {
  const Bytes file = makeFile(0xA00, 594);
  part(0xA00, file, 0, 200);
  frame(0xA00, 5000, Bytes(200, 9));
  Bytes over = slice(file, 500, 94);
  over.resize(200, 9);  // runs 106 bytes past the end
  frame(0xA00, 500, over);
  part(0xA00, file, 200, 300);
  EXPECT_EQ(readFile(dir.sat() / "A00.DL"), file);
  EXPECT_TRUE(sink.logged("File A00 downloaded (checksums OK)"));

  frame(0xA01, kMaxFileOffset, Bytes(100, 1));
  frame(0xA01, kMaxFileOffset - 50, Bytes(100, 1));
  ASSERT_NE(slotOf(0xA01), nullptr);
  close();
  EXPECT_EQ(std::filesystem::file_size(dir.sat() / "A01.ACT"), kMaxFileOffset);
}

// The disk fills during a download: it is said once, not once a frame or
// once a checkpoint, and again only after a write has got through (for the
// downloads: and ten minutes have passed); nothing the disk refused is
// claimed, and the session ends short of it.
TEST_F(FileReceptionTest, FullDiskIsSaidOnceUntilAWriteGetsThrough) {
  const Bytes file = makeFile(0xD00, 6000);
  part(0xD00, file, 0, 200);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit roomy {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &roomy), 0);
  struct rlimit full = roomy;
  full.rlim_cur = 1000;  // writes past byte 1000 fail as on a full disk
  struct Restore {
    const rlimit& to;
    ~Restore() { ::setrlimit(RLIMIT_FSIZE, &to); }
  } restore{roomy};
  const auto diskLines = [&] {
    return std::count_if(sink.lines.begin(), sink.lines.end(),
                         [](const LogLine& l) { return l.text.rfind("Disk error writing file D00 in ", 0) == 0; });
  };

  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  for (std::size_t at = 1000; at < 3000; at += 200) part(0xD00, file, at, 200);
  EXPECT_EQ(diskLines(), 1);
  part(0xD00, file, 200, 200);  // still fits: nothing more is said soon after
  part(0xD00, file, 3000, 200);
  EXPECT_EQ(diskLines(), 1);
  timers.advance(600'000);
  part(0xD00, file, 3200, 200);
  EXPECT_EQ(diskLines(), 1) << "no write got through since";
  part(0xD00, file, 400, 200);
  part(0xD00, file, 3400, 200);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &roomy), 0);
  EXPECT_EQ(diskLines(), 2);
  EXPECT_EQ(holesOf(0xD00), (std::vector<Hole>{{600, 6000}}));

  // The checkpoints of the pass: TAVO.INF (9000 bytes) no longer fits.
  const auto checkpointLines = [&] {
    return std::count_if(sink.lines.begin(), sink.lines.end(),
                         [](const LogLine& l) { return l.text == "Error saving TAVO.INF during the pass"; });
  };
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  EXPECT_FALSE(checkpointReception(*engine));
  EXPECT_FALSE(checkpointReception(*engine));
  EXPECT_EQ(checkpointLines(), 1);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &roomy), 0);
  EXPECT_TRUE(checkpointReception(*engine));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  EXPECT_FALSE(checkpointReception(*engine));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &roomy), 0);
  EXPECT_EQ(checkpointLines(), 2);
  close();
  EXPECT_TRUE(engine->broadcast.stateUnsaved);
}

// A file whose download is on disk is not fetched again when its record is
// gone (a full table): the table learns it is downloaded.
TEST_F(FileReceptionTest, FileCompleteOnDiskIsNotFetchedAgain) {
  writeText(dir.sat() / "B00.DL", "the download");
  const Bytes file = makeFile(0xB00, 300);
  part(0xB00, file, 0, 300, kData | kLastByte);
  EXPECT_EQ(slotOf(0xB00), nullptr);
  EXPECT_FALSE(exists("B00.ACT"));
  EXPECT_FALSE(exists("B00.DL1"));
  EXPECT_EQ(lookupRequest(*engine, 0xB00)->status & rs::kCodeMask, rs::kDownloaded);
}

// Partial downloads of files nobody asked for are capped; a file someone
// asked for is still taken.
TEST_F(FileReceptionTest, UnaskedPartialFilesAreCapped) {
  engine->settings.maxPartialFiles = 3;
  for (std::uint32_t f = 0xC00; f < 0xC06; ++f) frame(f, 0, Bytes(100, 1));
  close();
  int acts = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.sat())) acts += e.path().extension() == ".ACT";
  EXPECT_EQ(acts, 3);
  int red = 0;
  for (const auto& l : sink.lines) red += l.text.find("partial files nobody asked for") != std::string::npos;
  EXPECT_EQ(red, 1);

  build();
  open();
  engine->settings.maxPartialFiles = 3;
  SetRequestStatus(*engine, 0xC10, rs::kPriority);
  frame(0xC10, 0, Bytes(100, 1));
  EXPECT_NE(slotOf(0xC10), nullptr);
}

// What counts towards the cap is each waiting file's status in the table: a
// file asked for does not count, GRAB and no record do (whatever the case of
// the name), and of a file held twice its first record decides.
TEST_F(FileReceptionTest, PartialFileCapCountsByEachFilesFirstRecord) {
  for (const int cap : {3, 4}) {
    SCOPED_TRACE(cap);
    close();
    for (const auto& e : std::filesystem::directory_iterator(dir.sat())) std::filesystem::remove(e.path());
    build();
    open();
    engine->settings.maxPartialFiles = cap;
    for (const char* name : {"C01.ACT", "C02.ACT", "c03.act", "C04.ACT"}) writeText(dir.sat() / name, "part");
    SetRequestStatus(*engine, 0xC01, rs::kPriority);
    SetRequestStatus(*engine, 0xC02, rs::kGrab);
    withRequestTable(*engine, [](std::span<std::uint8_t> table) {
      shared::writeRequestRecord(table, 998, {0xC04, 1, rs::kGrab});
      shared::writeRequestRecord(table, 999, {0xC04, 1, rs::kMine});
    });
    frame(0xC10, 0, Bytes(100, 1));
    // Three unasked files wait: C02, c03 and C04.
    EXPECT_EQ(slotOf(0xC10) != nullptr, cap == 4);
  }
}

// "Run Postie" off means the mail processor is never started by the engine,
// not even for a small file that would go to it at once.
TEST_F(FileReceptionTest, SmallFileStartsNoMailProcessorWhenItIsSwitchedOff) {
  engine->settings.runPostie = false;
  const Bytes file = makeFile(0x800, 300);
  part(0x800, file, 0, 300, kData | kLastByte);
  EXPECT_EQ(readFile(dir.sat() / "800.DL"), file);
  EXPECT_TRUE(host.started.empty());
}

TEST_F(FileReceptionTest, CompletionKeepsAnyDownloadAndTellsOfBadChecksums) {
  Bytes file = makeFile(0x700, 400);
  file[399] ^= 0xFF;  // the body no longer sums to its checksum
  writeText(dir.sat() / "700.DL", "older download");
  SetRequestStatus(*engine, 0x700, rs::kPriority);  // asked for again
  // The first time the file is thrown away and fetched again, not counted
  // as downloaded and not given to the mail processor.
  part(0x700, file, 0, 200);
  part(0x700, file, 200, 200);
  EXPECT_TRUE(sink.logged("File 700 failed its checksum: it is fetched again"));
  EXPECT_FALSE(exists("700.DL1"));
  EXPECT_FALSE(exists("700.ACT"));
  EXPECT_TRUE(host.started.empty());
  // The second time it is kept beside the older download and reported.
  part(0x700, file, 0, 200);
  part(0x700, file, 200, 200);
  EXPECT_EQ(readFile(dir.sat() / "700.DL1"), file);
  EXPECT_EQ(readFile(dir.sat() / "700.DL"), txt("older download"));
  const LogLine* line = sink.find("File 700 downloaded (CHECKSUM ERROR)");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->colour, kRed);
  EXPECT_EQ(lookupRequest(*engine, 0x700)->status & rs::kCodeMask, rs::kError);
  EXPECT_EQ(host.started, std::vector<std::string>{"POSTIE.EXE S~SAT F~700.DL1"});

  // Without a header the size comes only from the last-byte flag.
  frame(0x701, 0, Bytes(100, 5));
  frame(0x701, 100, Bytes(50, 5), kData | kLastByte);
  EXPECT_TRUE(sink.logged("File 701 downloaded (no file header)"));
  EXPECT_EQ(readFile(dir.sat() / "701.DL").size(), 150u);
}

TEST_F(FileReceptionTest, PostieStartsOnlyForFilesWithinTheThreshold) {
  struct Case {
    std::uint32_t size;
    bool started;
  };
  const Case cases[] = {{1200, true}, {1500, true}, {1600, false}};
  std::uint32_t f = 0x800;
  for (const Case& c : cases) {
    ++f;
    host.started.clear();
    const Bytes file = makeFile(f, c.size);
    part(f, file, 0, 200);
    part(f, file, 200, c.size - 200);
    EXPECT_TRUE(exists(format("%X.DL", f)));
    EXPECT_EQ(host.started.size(), c.started ? 1u : 0u) << c.size;
  }
}

// A thousand scattered pieces leave a thousand holes: the saved list keeps
// every one, so no held byte is asked for again, and a second session's
// pieces add to the first's.
TEST_F(FileReceptionTest, ScatteredPiecesAreSavedWholeAndTwoSessionsAddUp) {
  const std::uint32_t f = 0x900;
  auto session = [&](std::uint32_t firstOffset) {
    for (std::uint32_t i = 0; i < 1000; ++i) frame(f, firstOffset + i * 1000, Bytes(10, 2));
    const auto memory = holesOf(f);
    close();
    const auto hol = decodeFileHoles(readFile(dir.sat() / "900.HOL"));
    EXPECT_TRUE(hol);
    if (!hol) return std::uint32_t{0};
    EXPECT_EQ(hol->holes, memory) << "the saved list is the one in memory";
    return HoleList(hol->holes).heldBytes(0);
  };
  frame(f, 0, Bytes(100, 1));
  EXPECT_EQ(session(1000), 100u + 10'000u);
  build();
  open();
  EXPECT_EQ(session(1500), 100u + 20'000u);
}

}  // namespace
}  // namespace corvan::engine::test

namespace corvan::engine::test {
namespace {

// A crash between putting a finished file on record and renaming its .ACT
// leaves a whole .ACT marked DOWNLOADED: the next session makes it the .DL
// instead of leaving it (or fetching it again). Only a file that proves
// itself whole is taken; a wanted file's .ACT is reception's business.
TEST_F(ReceptionTest, SessionStartFinishesADownloadACrashCutOffBeforeItsRename) {
  const Bytes whole = makeFile(0x1A, 900);
  Bytes damaged = makeFile(0x1B, 900);
  damaged[600] ^= 0xFF;  // a body byte the body checksum no longer covers
  const Bytes wanted = makeFile(0x1C, 900);
  writeFile(dir.sat() / "1A.ACT", whole);
  writeFile(dir.sat() / "1A.HOL", encodeFileHoles(true, 900, std::vector<Hole>{{800, 900}}));
  writeFile(dir.sat() / "1B.ACT", damaged);
  writeFile(dir.sat() / "1C.ACT", wanted);
  std::vector<std::uint8_t> table(shared::kRequestTableSize, 0);
  shared::writeRequestRecord(table, 0, {0x1A, kNow - 100, 0x83});
  shared::writeRequestRecord(table, 1, {0x1B, kNow - 100, 0x83});
  shared::writeRequestRecord(table, 2, {0x1C, kNow - 100, 0x98});
  writeFile(dir.sat() / "TAVO.INF", shared::encodeTavoInf(table, shared::ChangedFlag::Keep));

  open();

  EXPECT_EQ(readFile(dir.sat() / "1A.DL"), whole);
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "1A.ACT"));
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "1A.HOL"));
  EXPECT_TRUE(sink.logged("File 1A downloaded (checksums OK)"));
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "1B.ACT")) << "a damaged file is not passed off as whole";
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "1B.DL"));
  EXPECT_TRUE(std::filesystem::exists(dir.sat() / "1C.ACT")) << "a wanted file's download stays open";
  EXPECT_FALSE(std::filesystem::exists(dir.sat() / "1C.DL"));
}

}  // namespace
}  // namespace corvan::engine::test
