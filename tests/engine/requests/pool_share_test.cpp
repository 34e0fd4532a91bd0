// SPDX-License-Identifier: GPL-3.0-or-later
// How the stations of a pool divide their wanted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "requests/pool_share.h"

namespace corvan::engine::test {
namespace {

// Each station works out the split by itself, so these tests ask the same question from several
// stations' viewpoints and compare the answers. shareOwner picks one station for a file number
// from the asking station and its peers, and shareKey gives the asking station a sortable key for
// the order it takes files in. A station is never in its own peer list.
const std::vector<std::string> kClub{"G0ABC", "W1XY-12", "N0CALL", "DL1AB"};

// The others of the club, as station `self` knows them, in an order of its own.
std::vector<std::string> othersOf(const std::string& self, bool reversed) {
  std::vector<std::string> out;
  for (const auto& s : kClub)
    if (s != self) out.push_back(s);
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

TEST(PoolShare, EveryStationFindsTheSameOwnerAndTheFilesSpreadOverAll) {
  std::map<std::string, int> shares;
  for (std::uint32_t file = 0x100; file < 0x100 + 400; ++file) {
    // Copied into a string while the temporary peer list still exists, since a view could point
    // into that list.
    const std::string owner(shareOwner(kClub[0], othersOf(kClub[0], false), file));
    for (const auto& self : kClub)
      for (bool reversed : {false, true})
        ASSERT_EQ(shareOwner(self, othersOf(self, reversed), file), owner) << self << " file " << file;
    ++shares[owner];
  }
  ASSERT_EQ(shares.size(), kClub.size());
  for (const auto& [station, n] : shares) EXPECT_GT(n, 60) << station << " of 400, 100 expected";
}

TEST(PoolShare, AStationThatGoesTakesOnlyItsOwnShareWithIt) {
  const std::vector<std::string> fewer{"W1XY-12", "N0CALL"};  // DL1AB has gone
  for (std::uint32_t file = 1; file < 300; ++file) {
    const std::string before(shareOwner("G0ABC", othersOf("G0ABC", false), file));
    const std::string after(shareOwner("G0ABC", fewer, file));
    // Files that DL1AB owned may go to either peer or to G0ABC. Choosing by file number modulo
    // pool size would fail here: file 5 gives 1 of 4 but 2 of 3.
    if (before != "DL1AB") EXPECT_EQ(after, before) << "file " << file;
  }
}

TEST(PoolShare, OwnFilesFirstThenTheOthersFromTheEndOfTheirOwnersLists) {
  const std::string self = "G0ABC";
  const auto peers = othersOf(self, false);
  std::vector<std::uint32_t> mine, nCall;
  for (std::uint32_t file = 1; file < 200; ++file) {
    const std::string_view owner = shareOwner(self, peers, file);
    if (owner == self) mine.push_back(file);
    if (owner == "N0CALL") nCall.push_back(file);
  }
  ASSERT_FALSE(mine.empty());
  // A list of one file reads the same in both directions and would prove nothing below.
  ASSERT_GT(nCall.size(), 2u);
  for (std::uint32_t m : mine)
    for (std::uint32_t o : nCall) ASSERT_TRUE(shareKey(self, peers, m) < shareKey(self, peers, o));
  // N0CALL goes through its files in one order; G0ABC helps from the far end.
  auto order = [](const std::string& station, std::vector<std::string> others, std::vector<std::uint32_t> files) {
    std::sort(files.begin(), files.end(), [&](std::uint32_t a, std::uint32_t b) {
      return shareKey(station, others, a) < shareKey(station, others, b);
    });
    return files;
  };
  auto byOwner = order("N0CALL", othersOf("N0CALL", false), nCall);
  const auto byHelper = order(self, peers, nCall);
  std::reverse(byOwner.begin(), byOwner.end());
  EXPECT_EQ(byHelper, byOwner);
}

}  // namespace
}  // namespace corvan::engine::test
