// SPDX-License-Identifier: GPL-3.0-or-later
// Merging blocks into the store by catalog number.
#include <corvan/updater/keps_merge.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace corvan::shared;
using corvan::updater::MergeOutcome;
using corvan::updater::mergeKepsBlock;

namespace {

KepsRecord block(const char* name, std::uint16_t catalog, int year, double day) {
  KepsRecord k = newKepsRecord();
  k.setName(name);
  k.catalogNumber = catalog;
  k.epochYear = static_cast<std::int16_t>(year);
  k.epochDay = day;
  k.inclination = 98.0 + day / 1000.0;
  k.elementSet = static_cast<std::int32_t>(day);
  return k;
}

// A store holding AO-16 in slot 0 and DO-17 in slot 2, both with station
// fields as the tracking program might have set them; slot 1 is free.
KepsStore storeWithTwo() {
  KepsStore store = newKepsStore();
  store[0] = block("AO-16", 20439, 94, 340.25);
  store[2] = block("DO-17", 20440, 94, 340.75);
  for (std::size_t i : {0u, 2u}) {
    store[i].stationA = 145.9;
    store[i].stationB = 12;
    store[i].stationC = -3;
    std::memcpy(store[i].stationText.data(), "uplink 145.900", 14);
  }
  return store;
}

bool sameStore(const KepsStore& a, const KepsStore& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameBytes(a[i], b[i])) return false;
  return true;
}

}  // namespace

TEST(KepsMerge, StoredSatelliteIsReplacedOnlyByALaterEpoch) {
  struct Case {
    const char* what;
    int year;
    double day;
    MergeOutcome outcome;
  };
  const Case cases[] = {
      {"same epoch", 94, 340.75, MergeOutcome::Unchanged},
      {"older day", 94, 339.0, MergeOutcome::Unchanged},
      {"older year", 93, 364.0, MergeOutcome::Unchanged},
      {"later day", 94, 346.125, MergeOutcome::Replaced},
      {"later year, smaller day", 95, 2.5, MergeOutcome::Replaced},
  };
  for (const Case& c : cases) {
    KepsStore store = storeWithTwo();
    const KepsStore before = store;
    const KepsRecord incoming = block("RENAMED", 20440, c.year, c.day);
    EXPECT_EQ(mergeKepsBlock(store, incoming, true, true), c.outcome) << c.what;
    // Only DO-17's slot may change.
    for (std::size_t i = 0; i < store.size(); ++i) {
      if (i != 2) {
        EXPECT_TRUE(sameBytes(store[i], before[i])) << c.what << " slot " << i;
      }
    }
    if (c.outcome == MergeOutcome::Unchanged) {
      EXPECT_TRUE(sameBytes(store[2], before[2])) << c.what;
      continue;
    }
    const KepsRecord& r = store[2];
    EXPECT_EQ(r.nameText(), "DO-17") << c.what;
    EXPECT_EQ(r.epochYear, c.year) << c.what;
    EXPECT_EQ(r.epochDay, c.day) << c.what;
    EXPECT_EQ(r.inclination, incoming.inclination) << c.what;
    EXPECT_EQ(r.elementSet, incoming.elementSet) << c.what;
    EXPECT_EQ(r.stationA, 145.9) << c.what;
    EXPECT_EQ(r.stationB, 12) << c.what;
    EXPECT_EQ(r.stationC, -3) << c.what;
    EXPECT_EQ(r.stationText, before[2].stationText) << c.what;
  }
}

TEST(KepsMerge, NewSatelliteGoesIntoTheFirstFreeSlotOnlyWhenAppending) {
  KepsStore store = storeWithTwo();
  const KepsRecord uo22 = block("UO-22", 21575, 94, 341.0);

  KepsStore kept = store;
  EXPECT_EQ(mergeKepsBlock(kept, uo22, true, false), MergeOutcome::Dropped);
  EXPECT_TRUE(sameStore(kept, store));

  EXPECT_EQ(mergeKepsBlock(store, uo22, true, true), MergeOutcome::Added);
  EXPECT_TRUE(sameBytes(store[1], uo22));  // slot 1, the first free one
  EXPECT_EQ(store[1].stationB, 9999);
  EXPECT_EQ(store[1].stationC, 9999);
  EXPECT_TRUE(store[3].isFree());
  // Now it is held: the same block again changes nothing.
  EXPECT_EQ(mergeKepsBlock(store, uo22, true, true), MergeOutcome::Unchanged);
}

TEST(KepsMerge, FullStoreDropsANewSatellite) {
  KepsStore store = newKepsStore();
  for (std::size_t i = 0; i < store.size(); ++i)
    store[i] = block("SAT", static_cast<std::uint16_t>(100 + i), 94, 1.0);
  const KepsStore before = store;
  EXPECT_EQ(mergeKepsBlock(store, block("NEW", 9, 94, 2.0), true, true), MergeOutcome::Dropped);
  EXPECT_TRUE(sameStore(store, before));
  // A held one is still updated.
  EXPECT_EQ(mergeKepsBlock(store, block("X", 149, 94, 2.0), true, true), MergeOutcome::Replaced);
}

TEST(KepsMerge, BlocksThatCannotBeKeyedOrNamedAreDropped) {
  KepsStore store = storeWithTwo();
  const KepsStore before = store;
  // No catalog number: every such block would land on the same record.
  EXPECT_EQ(mergeKepsBlock(store, block("NOCAT", 0, 95, 1.0), true, true), MergeOutcome::Dropped);
  // A new satellite without a name would only be another free slot.
  EXPECT_EQ(mergeKepsBlock(store, block("", 30000, 95, 1.0), true, true), MergeOutcome::Dropped);
  EXPECT_TRUE(sameStore(store, before));
  // A held satellite is updated even from a nameless block: the name is the stored one.
  EXPECT_EQ(mergeKepsBlock(store, block("", 20439, 95, 1.0), true, true), MergeOutcome::Replaced);
  EXPECT_EQ(store[0].nameText(), "AO-16");
}

TEST(KepsMerge, AFreeSlotWithAnOldCatalogNumberIsNotMatched) {
  KepsStore store = newKepsStore();
  store[0].catalogNumber = 20439;  // freed, number left behind
  store[0].epochYear = 99;
  EXPECT_EQ(mergeKepsBlock(store, block("AO-16", 20439, 94, 1.0), true, true), MergeOutcome::Added);
  EXPECT_EQ(store[0].nameText(), "AO-16");
  EXPECT_EQ(store[0].epochYear, 94);
}

// A later set with lines missing would put zeros into the stored elements
// (a mean motion of 0 is no orbit): it is not merged, neither over a held
// satellite nor as a new one.
TEST(KepsMerge, IncompleteSetIsNeverMerged) {
  KepsStore store = storeWithTwo();
  const KepsStore before = store;
  EXPECT_EQ(mergeKepsBlock(store, block("DO-17", 20440, 99, 1.0), false, true), MergeOutcome::Incomplete);
  EXPECT_EQ(mergeKepsBlock(store, block("NEW", 30000, 99, 1.0), false, true), MergeOutcome::Incomplete);
  EXPECT_TRUE(sameStore(store, before));
}
