// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "broadcast/hole_files.h"
#include "broadcast/hole_list.h"

namespace corvan::engine {
namespace {

using Holes = std::vector<Hole>;

// Each test builds a small list of missing byte ranges, applies one operation and compares the
// holes that remain. A hole is half open, so {200, 400} lacks bytes 200 to 399, and kOpenEnd marks
// one with no known end. The later tests carry such lists through the file and directory
// encodings, including input that is cut short or has a bad count. The tests share no state.
TEST(HoleList, MarkHeldCutsSplitsAndRemoves) {
  struct Case {
    const char* what;
    Holes before;
    std::uint32_t start;
    // The end needs 64 bits: the last case passes 0x100000000, which would wrap to 0 in 32 bits.
    std::uint64_t end;
    Holes after;
  };
  const Case cases[] = {
      {"front of the open hole", {{0, kOpenEnd}}, 0, 200, {{200, kOpenEnd}}},
      {"inside: split", {{200, 900}}, 400, 600, {{200, 400}, {600, 900}}},
      {"back of a hole", {{200, 900}}, 600, 900, {{200, 600}}},
      {"whole hole", {{200, 400}, {600, 900}}, 200, 400, {{600, 900}}},
      {"already held", {{200, 400}}, 0, 200, {{200, 400}}},
      {"across three holes", {{10, 20}, {30, 40}, {50, 60}, {70, 80}}, 15, 55, {{10, 15}, {55, 60}, {70, 80}}},
      {"covers everything", {{10, 20}, {30, 40}}, 0, 100, {}},
      {"range past 32 bits", {{100, kOpenEnd}}, 100, 0x100000000ull, {}},
  };
  for (const Case& c : cases) {
    HoleList h(c.before);
    h.markHeld(c.start, c.end);
    EXPECT_EQ(h.holes(), c.after) << c.what;
  }
}

TEST(HoleList, FirstOverlapFindsOnlyTouchingHoles) {
  HoleList h(Holes{{10, 20}, {30, 40}});
  EXPECT_EQ(h.firstOverlap(0, 10), HoleList::npos);   // ends where the hole starts
  EXPECT_EQ(h.firstOverlap(20, 30), HoleList::npos);  // exactly the gap
  // The range touches both holes and the lower index is returned.
  EXPECT_EQ(h.firstOverlap(19, 31), 0u);
  EXPECT_EQ(h.firstOverlap(25, 31), 1u);
  EXPECT_EQ(h.firstOverlap(40, 50), HoleList::npos);
}

TEST(HoleList, TruncateDropsEverythingFromTheLimit) {
  HoleList h(Holes{{0, 100}, {200, 300}, {400, kOpenEnd}});
  h.truncate(250);
  EXPECT_EQ(h.holes(), (Holes{{0, 100}, {200, 250}}));
  // This works on the result of the first cut. The hole {200, 250} now starts at the limit and
  // must vanish, not stay behind as an empty {200, 200}.
  h.truncate(200);
  EXPECT_EQ(h.holes(), (Holes{{0, 100}}));
}

TEST(HoleList, HeldBytesCountsGapsAndTheTailWithinTheSize) {
  HoleList h(Holes{{200, 400}, {600, 900}});
  // The held parts are 0 to 200, 400 to 600 and 900 to 1000.
  EXPECT_EQ(h.heldBytes(1000), 200u + 200u + 100u);
  EXPECT_EQ(h.heldBytes(0), 400u);  // size unknown: no tail
}

TEST(HoleList, NormaliseOrdersJoinsAndDropsEmptyHoles) {
  // After sorting, 10-20 and 15-30 overlap and 30-35 touches them, giving 10-35; 40-40 is empty
  // and goes.
  EXPECT_EQ(normaliseHoles({{50, 60}, {10, 20}, {15, 30}, {40, 40}, {30, 35}}), (Holes{{10, 35}, {50, 60}}));
  EXPECT_EQ(normaliseHoles({{9, 3}}), Holes{});
}

TEST(HoleList, LimitJoinsTheSmallestGapsOnly) {
  Holes h{{0, 10}, {11, 20}, {100, 110}, {112, 120}, {500, 510}};
  // Going from five holes to three takes two joins. The gaps are 1, 80, 2 and 380 bytes, so those
  // of 1 and 2 are closed.
  limitHoleCount(h, 3);
  EXPECT_EQ(h, (Holes{{0, 20}, {100, 120}, {500, 510}}));
  // Whatever is joined, every byte missing before is still missing.
  Holes many;
  // The i % 7 makes the gaps differ slightly, from 1000 to 1006 bytes.
  for (std::uint32_t i = 0; i < 1000; ++i) many.push_back({i * 2000 + (i % 7), i * 2000 + 1000});
  Holes limited = many;
  limitHoleCount(limited, 512);
  ASSERT_EQ(limited.size(), 512u);
  HoleList l(limited);
  for (const Hole& m : many) EXPECT_NE(l.firstOverlap(m.start, m.end), HoleList::npos);
  // Joining turns held gap bytes into missing ones, so the held count must fall.
  EXPECT_LT(HoleList(limited).heldBytes(0), HoleList(many).heldBytes(0));
}

TEST(HoleFiles, FileHoleListRoundTripsAndRejectsBadCounts) {
  const Holes holes{{200, 400}, {600, 900}};
  const auto bytes = encodeFileHoles(true, 900, holes);
  ASSERT_EQ(bytes.size(), 8u + 16u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[6], 2);
  const auto back = decodeFileHoles(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->sizeKnown);
  EXPECT_EQ(back->fileSize, 900u);
  EXPECT_EQ(back->holes, holes);
  EXPECT_FALSE(back->truncated);

  auto shortened = bytes;
  // This leaves the 8-byte head, one whole hole of 8 bytes and 3 bytes of the second, which must
  // be dropped.
  shortened.resize(8 + 8 + 3);
  const auto partial = decodeFileHoles(shortened);
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->truncated);
  EXPECT_EQ(partial->holes, (Holes{{200, 400}}));

  // The count is stored low byte first, so 2049 becomes 01 08. Unlike a short body, a bad count
  // rejects the whole list.
  for (std::uint16_t count : {0, 2049}) {
    auto bad = bytes;
    bad[6] = static_cast<std::uint8_t>(count);
    bad[7] = static_cast<std::uint8_t>(count >> 8);
    EXPECT_FALSE(decodeFileHoles(bad)) << count;
  }
  // Seven bytes are one short of the head.
  EXPECT_FALSE(decodeFileHoles(std::vector<std::uint8_t>(7, 0)));
}

TEST(HoleFiles, DirectoryHoleListKeepsTheHolesPresent) {
  const Holes holes{{10, 20}, {30, kOpenEnd}};
  auto bytes = encodeDirectoryHoles(holes);
  EXPECT_EQ(decodeDirectoryHoles(bytes).holes, holes);
  bytes[0] = 3;  // count 3, two present
  const auto r = decodeDirectoryHoles(bytes);
  EXPECT_EQ(r.holes, holes);
  EXPECT_TRUE(r.truncated);
  EXPECT_TRUE(decodeDirectoryHoles(std::vector<std::uint8_t>{1}).holes.empty());
}

}  // namespace
}  // namespace corvan::engine
