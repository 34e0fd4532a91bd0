// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include "broadcast/file_reception.h"
#include "broadcast/program_messages.h"
#include "broadcast/request_table.h"
#include "link/pool.h"
#include "requests/fill_policy.h"
#include "requests/pool_share.h"
#include "requests/request_pacing.h"
#include "requests_fixture.h"

namespace corvan::engine::test {
namespace {

namespace rs = shared::request_status;

// Exercises the choice, encoding and timing of fill requests: which file or directory holes the
// station asks the satellite for, and when it keeps quiet. The fixture starts an engine, and its
// helpers write straight into engine state (request table, heard ring, download slots) or feed in
// queue lists as received frames. A test then calls a policy function and reads the outcome from
// the frames sent, the log, the fill state and timer 106, which runs the next cycle. Reading the
// sent frames drains them, so a bare call to requests() clears the way for a later check. The hole
// encoding tests need no engine, just a seeded random source.
std::uint32_t get32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
  // by 24 would not fit a signed int. The lower three bytes fit as they are.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The holes of a file request body: (offset, length).
std::vector<RequestedHole> holesOf(const Bytes& body) {
  // Entries start at byte 7, behind one flag byte, a four-byte file number and a two-byte 244.
  // Each takes five bytes, three of offset and two of length, low byte first. A body of 17 bytes
  // gives entries at 7 and 12; a body of 7 gives none, and an incomplete tail is ignored.
  std::vector<RequestedHole> out;
  for (std::size_t at = 7; at + 5 <= body.size(); at += 5)
    out.push_back({static_cast<std::uint32_t>(body[at] | body[at + 1] << 8 | body[at + 2] << 16),
                   static_cast<std::uint16_t>(body[at + 3] | body[at + 4] << 8)});
  return out;
}

// Starts each test with the default settings. A test that needs other keys, or a clean state for
// each row of its table, calls start() again.
class FillTest : public RequestsTest {
 protected:
  void SetUp() override { start(); }

  // A record with a chosen time stamp.
  void record(std::uint32_t file, std::uint8_t status, std::uint32_t stamp) {
    ASSERT_TRUE(withRequestTable(*engine, [&](std::span<std::uint8_t> t) {
      auto at = shared::findRequestRecord(t, file);
      // A file that already has a record gets it overwritten, so recording the same file twice
      // changes its status and stamp instead of adding a second entry that would compete with the
      // first.
      if (!at) at = shared::requestRecordToReuse(t);
      shared::writeRequestRecord(t, *at, {file, stamp, status});
    }));
  }
  void heard(std::initializer_list<std::uint32_t> files) {
    auto& f = engine->broadcast.files;
    for (auto n : files) {
      // heardIndex points at the place to be written next, so the newest file stands just before
      // it, and the modulo carries it from the end of the ring back to the start.
      f.heardRing[f.heardIndex] = n;
      f.heardIndex = (f.heardIndex + 1) % f.heardRing.size();
    }
  }
  // A slot for the file with these holes and size.
  void slotWith(std::uint32_t file, std::vector<Hole> holes, std::uint32_t size) {
    auto slot = openSlot(*engine, file);
    ASSERT_TRUE(slot);
    auto& s = engine->broadcast.files.downloads[static_cast<std::size_t>(*slot)];
    s.holes.assign(std::move(holes));
    // A size of 0 stands for a size not known yet, which is how FileRequests uses it.
    s.fileSize = size;
  }
  // The request frames sent since the last call (UI frames to the broadcast call).
  std::vector<Sent> requests() {
    // Frames that are not UI frames to the broadcast call are taken from the queue too and
    // dropped, so they cannot be looked at after this call.
    std::vector<Sent> out;
    for (auto& s : sent())
      if (s.control == 0x03 && shared::addressText(s.destination) == kBroadcast) out.push_back(s);
    return out;
  }
  // The first byte of rest is the PID, which the tests check through pid(). The body starts at the
  // flag byte behind it.
  static Bytes body(const Sent& s) { return Bytes(s.rest.begin() + 1, s.rest.end()); }
  void queueList(std::string_view text) { ui("PBLIST", kBroadcast, text); }
  // The satellite answered and served the requests sent so far, and the
  // request spacing has passed.
  void served() {
    queueList("PB Empty.");
    // An empty queue schedules a cycle on timer 106. It has to be stopped before the clock moves,
    // or that cycle could run during the advance and send a request the test did not ask for.
    timers.kill(106);
    timers.advance(kRequestSpacingMs);
  }
};

// Of 25 holes the first 11 are sent, in list order. The body is one flag byte, a two-byte 244 and
// eight bytes per hole (start, then end), so 3 + 8 * 11 = 91 bytes.
TEST_F(FillTest, DirectoryRequestCarriesTheFirstElevenHoles) {
  std::vector<Hole> holes;
  for (std::uint32_t i = 0; i < 25; ++i) holes.push_back({1000 + i * 100, 1050 + i * 100});
  engine->broadcast.directory.holes.assign(holes);
  // A target is set beforehand so that the check for 0 below shows the directory request dropping
  // it.
  fill().target = 0x77;
  RequestDirectoryFill(*engine);
  const auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pid(), 0xBD);
  const Bytes b = body(r[0]);
  ASSERT_EQ(b.size(), 3u + 8 * 11);
  EXPECT_EQ(b[0], 0x10);
  EXPECT_EQ(b[1] | b[2] << 8, 244);
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(get32(b, 3 + 8 * i), holes[i].start);
    EXPECT_EQ(get32(b, 7 + 8 * i), holes[i].end);
  }
  EXPECT_TRUE(sink.logged("Auto: Request directory fill, 11 holes"));
  EXPECT_EQ(sink.lastStatus(StatusPane::AutoRequest), "Auto Dir");
  EXPECT_EQ(fill().target, 0u);
  EXPECT_FALSE(fill().directoryLock);  // "Auto Fill Type" 4

  // Without holes there is nothing to ask for, so no frame goes out at all.
  engine->broadcast.directory.holes.clear();
  RequestDirectoryFill(*engine);
  EXPECT_TRUE(requests().empty());
}

TEST_F(FillTest, DirectoryRequestLocksWithAutoFillTypeOne) {
  // Restarts the engine with type 1, the setting under which a directory request also takes the
  // directory lock. The default type in the test above leaves it off.
  start("Auto Fill Type=1\n");
  engine->broadcast.directory.holes.assign({{5, 10}});
  RequestDirectoryFill(*engine);
  EXPECT_TRUE(fill().directoryLock);
}

// Holes are given as start and end, with the end not included, and come out as offset and length.
// The budget counts requested bytes: with 2048, the hole 0 to 1000 uses 1000 and the 3000 bytes
// from 2000 are cut to the 1048 left. For the last row the length is 0x12400 - 0x12345 = 0xBB.
TEST(FileHoleEncoding, ByteBudgetAndEntryLimit) {
  struct Case {
    const char* what;
    std::vector<Hole> holes;
    std::uint32_t max;
    std::vector<RequestedHole> expect;
  };
  std::vector<Hole> twenty;
  // Twenty short holes with no byte budget to speak of, so that the entry limit is what ends the
  // list.
  for (std::uint32_t i = 0; i < 20; ++i) twenty.push_back({i * 1000, i * 1000 + 10});
  std::vector<RequestedHole> eleven;
  for (std::uint32_t i = 0; i < 11; ++i) eleven.push_back({i * 1000, 10});
  const Case cases[] = {
      {"2048-byte budget", {{0, 1000}, {2000, 5000}}, 2048, {{0, 1000}, {2000, 1048}}},
      {"budget reached exactly stops the list", {{0, 1000}, {2000, 3000}, {4000, 4100}}, 2000,
       {{0, 1000}, {2000, 1000}}},
      {"at most eleven entries", twenty, 0xFFFFFFFF, eleven},
      {"offset above 16 bits", {{0x12345, 0x12400}}, 0xFFFFFFFF, {{0x12345, 0xBB}}},
  };
  for (const Case& c : cases) {
    RandomSource r;
    EXPECT_EQ(encodeFileHoles(c.holes, 0, true, c.max, r), c.expect) << c.what;
  }
  RandomSource r;
  // Starting at index 2 and going backward, the list is walked down to index 0, so the requested
  // order is the reverse of the hole order.
  EXPECT_EQ(encodeFileHoles({{0, 10}, {20, 30}, {40, 50}}, 2, false, 0xFFFFFFFF, r),
            (std::vector<RequestedHole>{{40, 10}, {20, 10}, {0, 10}}));
}

// A length field holds at most 0xFFFF, so this hole of 200000 bytes cannot be asked for whole. The
// request covers its first 65535 bytes from 100000, or its last ones from 300000 - 65535 = 234465.
// The fixed seed makes the counts the same on each run, and the margin of 100 is about four
// standard deviations.
TEST(FileHoleEncoding, BigHoleAsksForEitherEndOneTimeInThree) {
  std::map<std::uint32_t, int> seen;
  RandomSource r{7};
  for (int trial = 0; trial < 3000; ++trial) {
    const auto e = encodeFileHoles({{100000, 300000}}, 0, true, 0xFFFFFFFF, r);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].length, 0xFFFF);
    ++seen[e[0].offset];
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[234465], 1000, 100);
  EXPECT_NEAR(seen[100000], 2000, 100);
  // A hole ending past 4,096,000 is always asked for from its start.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    // With a one in three chance of the far end, 200 seeds without a single such pick cannot be
    // put down to luck.
    RandomSource r{seed};
    EXPECT_EQ(encodeFileHoles({{4000000, 4200000}}, 0, true, 0xFFFFFFFF, r)[0].offset, 4000000u);
  }
  // The same seed gives the same request.
  RandomSource a{99}, b{99};
  const std::vector<Hole> holes{{0, 70000}, {80000, 300000}, {400000, 900000}};
  // Each call draws from its own source, so equal results show that the choice depends on the seed
  // and the holes alone.
  EXPECT_EQ(chooseFileHoles(holes, true, 0xFFFFFFFF, a), chooseFileHoles(holes, true, 0xFFFFFFFF, b));
}

// The hole at index 1, of 8000 bytes, is the largest. Starting there and going forward leaves out
// the first hole, and going backward leaves out the last, so the four lists below can be told
// apart and stand for one start and direction each.
TEST(FileHoleEncoding, StartAndDirection) {
  const std::vector<Hole> holes{{0, 100}, {1000, 9000}, {20000, 20100}};
  const std::vector<RequestedHole> forward{{0, 100}, {1000, 8000}, {20000, 100}};
  const std::vector<RequestedHole> backward{{20000, 100}, {1000, 8000}, {0, 100}};
  const std::vector<RequestedHole> largestForward{{1000, 8000}, {20000, 100}};
  const std::vector<RequestedHole> largestBackward{{1000, 8000}, {0, 100}};
  std::map<std::string, int> seen;
  RandomSource r{7};
  for (int trial = 0; trial < 4000; ++trial) {
    const auto e = chooseFileHoles(holes, true, 0xFFFFFFFF, r);
    if (e == forward) ++seen["forward"];
    else if (e == backward) ++seen["backward"];
    else if (e == largestForward) ++seen["largest forward"];
    else if (e == largestBackward) ++seen["largest backward"];
    else ADD_FAILURE() << "trial " << trial;
  }
  // 1/3 forward, 2/3 backward; a quarter of each starts at the largest hole.
  EXPECT_NEAR(seen["forward"], 4000 / 3 * 3 / 4, 120);
  // The products are integer arithmetic and round down: 4000 * 2 / 3 is 2666, and three quarters
  // of that is 1999. The tolerance is far wider than the rounding.
  EXPECT_NEAR(seen["backward"], 4000 * 2 / 3 * 3 / 4, 150);
  EXPECT_NEAR(seen["largest forward"], 4000 / 3 / 4, 80);
  EXPECT_NEAR(seen["largest backward"], 4000 * 2 / 3 / 4, 100);
  // Size unknown: always from the first hole forward.
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    RandomSource r{seed};
    EXPECT_EQ(chooseFileHoles(holes, false, 0xFFFFFFFF, r), forward);
  }
}

// Calls holesPassed with hand-made hole lists, requested ranges and file sizes. Taking a hole for
// lost too early would ask again for data that is still on its way.
TEST(HolesPassed, OnlyWhatTheAnswerHasGonePast) {
  // The satellite sends the asked ranges in ascending order: a hole below the
  // last byte received inside them was lost; one above may still come.
  struct Case {
    const char* what;
    std::vector<Hole> holes;
    std::vector<RequestedHole> asked;  // empty: the whole file
    std::uint32_t size;
    std::vector<Hole> passed;
  };
  // In the row with two ranges, 300 to 500 and 600 to 800 were asked for. Bytes 400 to 500 and 700
  // to 800 are no holes, so they arrived, and the holes below them were passed; the hole 0 to 100
  // was not asked for and is left out. In the last row the hole runs to the end of the range 100
  // to 500, so nothing behind it shows that it was lost.
  const Case cases[] = {
      {"whole file: a lost frame behind the last one heard", {{200, 400}, {1000, 2000}}, {}, 2000, {{200, 400}}},
      {"whole file, size not yet known", {{200, 400}, {1000, kOpenEnd}}, {}, 0, {{200, 400}}},
      {"nothing heard yet", {{0, 2000}}, {}, 2000, {}},
      {"only holes inside the asked ranges", {{0, 100}, {300, 400}, {600, 700}}, {{300, 200}, {600, 200}}, 1000,
       {{300, 400}, {600, 700}}},
      {"the end of the asked range is still to come", {{300, 500}}, {{100, 400}}, 1000, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(holesPassed(c.holes, c.asked, c.size), c.passed) << c.what;
}

TEST_F(FillTest, FileRequests) {
  // Nothing heard yet: "start sending the file".
  RequestFileFill(*engine, 0x1A2);
  auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pid(), 0xBB);
  // Without a download slot the request has no hole entries: flag 0x10, the file number in four
  // bytes, then 244 in two. With holes the flag byte becomes 0x12, as checked further down.
  EXPECT_EQ(body(r[0]), (Bytes{0x10, 0xA2, 0x01, 0, 0, 244, 0}));
  EXPECT_TRUE(sink.logged("Auto: Request fill of file 1A2"));
  EXPECT_EQ(sink.lastStatus(StatusPane::AutoRequest), "AUTO 1A2");
  EXPECT_EQ(fill().target, 0x1A2u);

  // Holes under a budget set by message 2036 (1000 becomes 2048).
  handleProgramMessage(*engine, shared::messages::kRequestNow, 1, 1000);
  EXPECT_EQ(fill().maxRequestBytes, 2048u);
  EXPECT_TRUE(fill().force);
  // The budget set by the message applies to this request: 1000 bytes of the first hole, then 1048
  // of the 3000 in the second, 2048 together.
  slotWith(0x1B0, {{0, 1000}, {2000, 5000}}, 0);
  RequestFileFill(*engine, 0x1B0);
  r = requests();
  ASSERT_EQ(r.size(), 1u);
  const Bytes b = body(r[0]);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(get32(b, 1), 0x1B0u);
  EXPECT_EQ(holesOf(b), (std::vector<RequestedHole>{{0, 1000}, {2000, 1048}}));
  EXPECT_TRUE(sink.logged("Auto: Request fill of file 1B0, 2 holes"));
  EXPECT_EQ(fill().target, 0x1B0u);
}

// Each row gives a request table, the files heard and the queue count, and the target expected
// from both modes. The plain mode takes the highest status and, among equals, the smallest stamp.
// With preferHeard a later record of equal status replaces the candidate if it is older, was heard
// recently and is not the current target. That is why the tie row, with nothing heard, gives file
// 1 there and not the oldest.
TEST_F(FillTest, PickFillTarget) {
  struct Rec {
    std::uint32_t file;
    std::uint8_t status;
    std::uint32_t stamp;
  };
  struct Case {
    const char* what;
    std::vector<Rec> records;
    std::vector<std::uint32_t> heardFiles;
    int queueCount;
    std::uint32_t target;
    std::uint32_t plain, preferHeard;
  };
  const std::vector<Case> cases = {
      {"nothing wanted", {{1, rs::kGrab, 1}, {2, rs::kDownloaded, 1}, {3, rs::kError, 1}, {4, rs::kNever, 1}},
       {}, 0, 0, 0, 0},
      {"higher status wins", {{1, rs::kAuto, 5}, {2, rs::kMine, 9}, {3, rs::kPriority, 1}}, {}, 0, 0, 2, 2},
      {"ties go to the oldest", {{1, rs::kAuto, 9}, {2, rs::kAuto, 3}, {3, rs::kAuto, 5}}, {}, 0, 0, 2, 1},
      {"prefer heard: an older tie that was heard", {{1, rs::kAuto, 9}, {2, rs::kAuto, 3}, {3, rs::kAuto, 5}}, {3},
       1, 0, 2, 3},
      {"prefer heard: not the fill target", {{1, rs::kAuto, 9}, {3, rs::kAuto, 5}}, {3}, 1, 3, 3, 1},
      {"prefer heard: a heard tie that is newer is passed over", {{1, rs::kAuto, 3}, {3, rs::kAuto, 5}}, {3}, 1, 0,
       1, 1},
      {"prefer heard: heard too long ago", {{1, rs::kAuto, 9}, {3, rs::kAuto, 5}}, {3, 7, 8}, 1, 0, 3, 1},
      {"prefer heard: the window follows the queue count", {{1, rs::kAuto, 9}, {3, rs::kAuto, 5}}, {3, 7, 8}, 3, 0,
       3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows reuse the same file numbers, so each needs a fresh engine. If file 2 were left over
    // from the row before, it would win the plain choice in the row about the fill target.
    start();
    for (const Rec& r : c.records) record(r.file, r.status, r.stamp);
    heard(std::initializer_list<std::uint32_t>{});
    for (auto f : c.heardFiles) heard({f});
    // The queue count is the number of latest heard entries that count as recent. After 3, 7, 8 a
    // count of 1 reaches just 8, so file 3 is too old; a count of 3 still includes it.
    fill().queueFileCount = c.queueCount;
    fill().target = c.target;
    EXPECT_EQ(PickFillTarget(*engine, false), c.plain);
    EXPECT_EQ(PickFillTarget(*engine, true), c.preferHeard);
  }
}

// With a count of 18 after 45 files, the window runs from 45 - 18 + 1 = 28 up to 45. File 27 is
// one step outside it. 0, which means no file elsewhere, must not count as heard.
TEST_F(FillTest, HeardWindowStaysInsideTheRing) {
  for (std::uint32_t i = 1; i <= 45; ++i) heard({i});
  fill().queueFileCount = 18;
  EXPECT_TRUE(heardRecently(*engine, 45));
  EXPECT_TRUE(heardRecently(*engine, 28));
  EXPECT_FALSE(heardRecently(*engine, 27));
  EXPECT_FALSE(heardRecently(*engine, 0));
}

TEST_F(FillTest, QueueListSchedulesTheCycle) {
  struct Step {
    const char* text;
    bool scheduled;
  };
  // "EOQ Action" 1 ([TAVO] default is 3): the tail rule fires once until the
  // station is seen away from the tail.
  start("EOQ Action=1\n");
  // The second line repeats the tail position and does not fire. The third shows the station first
  // in the list, which arms the rule again for the fourth. An empty queue schedules a cycle by
  // itself but does not arm the rule, so the last line stays quiet.
  const Step steps[] = {
      {"PB: X1 G0ABC", true},   {"PB: X1 G0ABC", false}, {"PB: G0ABC X2", false},
      {"PB: X2 G0ABC", true},   {"PB Empty.", true},     {"PB: X2 G0ABC", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    // Stops what the previous step may have started, so that isRunning tells about this step
    // alone.
    timers.kill(106);
    queueList(s.text);
    EXPECT_EQ(sink.lastStatus(StatusPane::QueueText), s.text);
    EXPECT_EQ(timers.isRunning(106), s.scheduled);
    if (s.scheduled) {
      // The delay may lie anywhere from 300 up to but not including 3000 ms, so the check is for
      // the range and not for a value.
      EXPECT_GE(timers.period(106), 300u);
      EXPECT_LT(timers.period(106), 3000u);
    }
  }
}

// Goes through the reasons to schedule or skip a cycle under the default "EOQ Action". The queue
// count covers file requests and leaves out entries ending in \D, so "X1 G0ABC\D" counts as 1. It
// is also kept up to date when nothing gets scheduled.
TEST_F(FillTest, QueueListCases) {
  struct Case {
    const char* what;
    std::string keys;
    std::string text;
    bool wanted;  // a wanted file in the table
    std::uint32_t target;
    bool scheduled;
    int queueCount;
  };
  // Twenty entries, 8 for files and 12 for directories, which gives a count of 8. Whether a cycle
  // follows then depends on there being a wanted file.
  std::string long20 = "PB:";
  for (int i = 0; i < 8; ++i) long20 += " S" + std::to_string(i);
  for (int i = 0; i < 12; ++i) long20 += " D" + std::to_string(i) + "\\D";
  // Twenty file requests, of which the count keeps 18, the upper end of the window tested in
  // HeardWindowStaysInsideTheRing.
  std::string long20Files = "PB:";
  for (int i = 0; i < 20; ++i) long20Files += " S" + std::to_string(i);
  const std::vector<Case> cases = {
      {"empty queue", "", "PB Empty.", false, 0, true, 0},
      {"auto fill off", "Auto Fill=0\n", "PB Empty.", true, 0, false, 0},
      {"tail with EOQ Action 3", "", "PB: X1 G0ABC", false, 0, false, 2},
      {"tail with EOQ Action 3, directory request queued and a target", "", "PB: X1 G0ABC\\D", true, 7, true, 1},
      {"listed, no target", "", "PB: G0ABC\\D X1", true, 0, false, 1},
      {"not listed, long queue of directory requests, nothing wanted", "", long20, false, 0, false, 8},
      {"not listed, long queue of directory requests, a wanted file", "", long20, true, 0, true, 8},
      {"not listed, long queue of files", "", long20Files, false, 0, true, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.keys);
    if (c.wanted) record(0x300, rs::kAuto, 1);
    fill().target = c.target;
    queueList(c.text);
    EXPECT_EQ(timers.isRunning(106), c.scheduled);
    EXPECT_EQ(fill().queueFileCount, c.queueCount);
  }
}

// Refusals -2 and -3 concern the file itself: its record becomes ERROR, and the target and the
// directory lock are released. The other answers leave all three as they were, because the same
// request may still succeed later.
TEST_F(FillTest, BroadcastAnswers) {
  struct Case {
    const char* text;
    const char* log;
    Colour colour;
    bool error;  // the fill target becomes ERROR
  };
  const Case cases[] = {
      {"OK G0ABC", nullptr, 0, false},
      {"NO -1 G0ABC", "Broadcast queue full.", kDarkRed, false},
      {"NO -2 G0ABC", "Requested file doesn't exist.", kRed, true},
      {"NO -3 G0ABC", "File unable to be broadcast.", kRed, true},
      {"NO -4 G0ABC", "Directory request error.", kRed, false},
      {"NO -5 G0ABC", "Directory request error.", kRed, false},
      {"NO -7 G0ABC", "Unknown response.", kRed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Type 2 asks at once for a new entry with the letter 'M' when no target is in the way. The
    // last check of each row uses that to show whether the station is free again.
    start("Auto Fill Type=2\n");
    record(0x3A0, rs::kAuto, 1);
    fill().target = 0x3A0;
    fill().directoryLock = true;
    // The text goes on after a line break. The log and the monitor must show the part before it
    // and nothing of the rest.
    ui(kStation, kBroadcast, std::string(c.text) + "\r\nrest");
    EXPECT_TRUE(sink.logged(c.text));
    EXPECT_EQ(sink.monitors().back(), c.text);
    if (c.log) EXPECT_TRUE(sink.logged(c.log, c.colour));
    // The answer itself is one log entry and its explanation a second, so the count also rules out
    // stray messages.
    EXPECT_EQ(sink.logs().size(), c.log ? 2u : 1u);
    EXPECT_EQ(lookupRequest(*engine, 0x3A0)->status & rs::kCodeMask, c.error ? rs::kError : rs::kAuto);
    EXPECT_EQ(fill().directoryLock, !c.error);
    // A refusal ends the fill: a new entry for this station is asked for at
    // once again; otherwise the fill goes on and holds it back.
    EXPECT_EQ(fill().target, c.error ? 0u : 0x3A0u);
    // Drains the frames sent so far, so that the next count holds just what the new entry causes.
    requests();
    OnNewDirectoryEntry(*engine, 0x500, 'M');
    EXPECT_EQ(requests().size(), c.error ? 1u : 0u);
  }
  // An answer to another station is not ours to log.
  start();
  ui("K1XYZ", kBroadcast, "NO -2 K1XYZ");
  EXPECT_TRUE(sink.logs().empty());
}

// Type 2 reacts to 'M' alone. Type 3 also takes 'P' and '3' but not 'g', and types 1 and 4 ask for
// nothing when an entry arrives.
TEST_F(FillTest, NewEntryByAutoFillType) {
  struct Case {
    int type;
    char letter;
    bool requested;
  };
  const Case cases[] = {{2, 'M', true}, {2, 'P', false}, {3, 'M', true}, {3, 'P', true}, {3, '3', true},
                        {3, 'g', false}, {1, 'M', false}, {4, 'M', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + c.letter);
    start("Auto Fill Type=" + std::to_string(c.type) + "\n");
    OnNewDirectoryEntry(*engine, 0x500, c.letter);
    EXPECT_EQ(requests().size(), c.requested ? 1u : 0u);
  }
  // Not while a file is being filled.
  start("Auto Fill Type=3\n");
  fill().target = 0x400;
  OnNewDirectoryEntry(*engine, 0x500, 'M');
  EXPECT_TRUE(requests().empty());
}

TEST_F(FillTest, AutoIdle) {
  DirectoryState& d = engine->broadcast.directory;
  // The directory is complete and was so a moment ago: nothing to send.
  d.holes.assign({{100, kOpenEnd}});
  d.upToDateTime = engine->now() - 60;
  // The timer is running beforehand so that the check below shows the idle step stopping it.
  timers.start(106, 1000);
  OnAutoIdle(*engine);
  EXPECT_FALSE(timers.isRunning(106));
  EXPECT_TRUE(fill().tail);
  EXPECT_EQ(sink.lastStatus(StatusPane::AutoRequest), "Auto Idle");
  EXPECT_TRUE(requests().empty());
  // Half an hour later it is asked again.
  d.upToDateTime = engine->now() - 1800;
  OnAutoIdle(*engine);
  auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pid(), 0xBD);
  // A wanted file comes first (once the satellite has served the last request).
  record(0x600, rs::kPriority, 1);
  // Without this the request spacing and the request still in the queue would hold back the next
  // one, and the wanted file would not show.
  served();
  OnAutoIdle(*engine);
  r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pid(), 0xBB);
  EXPECT_EQ(fill().target, 0x600u);
  // The directory lock keeps filling the target.
  fill().directoryLock = true;
  // A record marked kMine ranks above the priority file and would be chosen next, so keeping 0x600
  // is the work of the lock.
  record(0x700, rs::kMine, 1);
  served();
  OnAutoIdle(*engine);
  EXPECT_EQ(fill().target, 0x600u);
  // A download of the target releases it.
  onFileDownloaded(*engine, 0x600);
  EXPECT_EQ(fill().target, 0u);
  EXPECT_FALSE(fill().directoryLock);
}

// Everything that would normally cause a request is present: a priority file, a real directory
// hole and a new 'M' entry under type 3. With "Auto Fill=0" none of them may send a frame or set a
// target.
TEST_F(FillTest, AutoFillOffSendsNoRequestOfItsOwn) {
  start("Auto Fill=0\nAuto Fill Type=3\n");
  record(0x600, rs::kPriority, 1);
  engine->broadcast.directory.holes.assign({{5, 10}, {20, kOpenEnd}});
  OnAutoIdle(*engine);
  OnNewDirectoryEntry(*engine, 0x601, 'M');
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(fill().target, 0u);
}

TEST_F(FillTest, ReceiptAcknowledgementOnlyWithAckReceipt) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    start(on ? "Ack Receipt=1\n" : "");
    // The letter 'M' marks the file as addressed to this station, which the acknowledgement
    // depends on. File 0x801 has no such entry, so its download adds no frame.
    OnNewDirectoryEntry(*engine, 0x800, 'M');
    requests();
    onFileDownloaded(*engine, 0x800);
    onFileDownloaded(*engine, 0x801);  // not addressed to us
    const auto r = requests();
    ASSERT_EQ(r.size(), on ? 1u : 0u);
    if (on) {
      EXPECT_EQ(r[0].pid(), 0xBD);
      // The acknowledgement has flag 0x11, two zero bytes, the file number in four bytes with the
      // low byte first, and the station's call as plain text.
      EXPECT_EQ(body(r[0]), cat({{0x11, 0, 0}, {0x00, 0x08, 0, 0}, bytesOf("G0ABC")}));
      EXPECT_TRUE(sink.logged("Acking receipt of file 2048"));
    }
  }
}

TEST_F(FillTest, InAPoolEachAsksForItsShareAndLeavesTheRestToItsOwner) {
  // G0ABC pools with N0CALL. Of two equally wanted files one is G0ABC's, one
  // N0CALL's; alone G0ABC would take N0CALL's, the older, first.
  std::uint32_t mine = 0, theirs = 0;
  const std::vector<std::string> peers{"N0CALL"};
  // Which station owns a number comes from shareOwner, so the loop searches 256 numbers for the
  // first one of each owner and does not rely on fixed values. A slot of 0 means none found yet,
  // which the two asserts check afterwards.
  for (std::uint32_t f = 0x500; f < 0x600; ++f) {
    std::uint32_t& slot = shareOwner(kStation, peers, f) == kStation ? mine : theirs;
    if (slot == 0) slot = f;
  }
  ASSERT_NE(mine, 0u);
  ASSERT_NE(theirs, 0u);
  // The station's own file gets the newer stamp, so picking it later cannot be due to age.
  record(mine, rs::kAuto, 9);
  record(theirs, rs::kAuto, 3);
  EXPECT_EQ(PickFillTarget(*engine, false), theirs) << "alone: the oldest";

  engine->pool.link = PoolLink::Up;
  // The link is up and the peer was heard just now, so N0CALL counts as active and its share is
  // left to it.
  engine->pool.peers = {{"N0CALL", engine->now()}};
  EXPECT_EQ(PickFillTarget(*engine, true), mine);

  // Its own file on the air for a request in the queue comes through the pool.
  queueList("PB: W1AW");
  heard({mine});
  EXPECT_EQ(PickFillTarget(*engine, true), theirs) << "N0CALL is not in the queue: G0ABC helps";
  queueList("PB: W1AW N0CALL");
  EXPECT_EQ(PickFillTarget(*engine, true), 0u) << "N0CALL's own is in hand";
  EXPECT_NE(PickFillTarget(*engine, false), 0u) << "still wanted: the station does not close for want of work";

  // Just out of the list it may be asking for its next one; after the grace,
  // with the queue empty, it is not.
  queueList("PB Empty.");
  heard({0x999});
  record(mine, rs::kDownloaded, 9);
  EXPECT_EQ(PickFillTarget(*engine, true), 0u);
  timers.advance(kPoolHelpGraceMs);
  // The help decision goes by the queue list received last, so after the grace period a fresh
  // empty list is fed in before asking again.
  queueList("PB Empty.");
  EXPECT_EQ(PickFillTarget(*engine, true), theirs);

  // A station the pool has not heard from lately owns nothing.
  engine->pool.peers = {{"N0CALL", engine->now() - kPoolPeerActiveSeconds - 1}};
  queueList("PB: N0CALL");
  EXPECT_EQ(PickFillTarget(*engine, true), theirs);
}

TEST_F(FillTest, InAPoolAnotherStationsDirectoryRequestStandsForThisOnes) {
  DirectoryState& d = engine->broadcast.directory;
  d.holes.assign({{0, kOpenEnd}});
  engine->pool.link = PoolLink::Up;
  // The same list comes twice with served() in between, so the spacing between requests has run
  // out and cannot be the reason for the silence. What holds the request back is the \D entry of
  // N0CALL; once the list shows that station without it, the directory request goes out.
  queueList("PB: N0CALL\\D");
  served();
  queueList("PB: N0CALL\\D");
  requests();
  OnAutoIdle(*engine);
  EXPECT_TRUE(requests().empty());
  queueList("PB: N0CALL");
  OnAutoIdle(*engine);
  auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].pid(), 0xBD);
}

}  // namespace
}  // namespace corvan::engine::test
