// SPDX-License-Identifier: GPL-3.0-or-later
// Reading Verbose keps files: labels, conversions, block ends, DOS text rules.
#include <corvan/updater/verbose_keps.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using corvan::shared::KepsRecord;
using corvan::updater::parseVerboseKeps;
using corvan::updater::VerboseKepsParser;

namespace {

// Holds each label once, on a line of its own with a line end. The completeness test depends on
// that when it cuts single lines out by label.
const char* const kFullBlock =
    "Satellite: AO-16\n"
    "Catalog number: 20439\n"
    "Epoch time:      94346.12345678\n"
    "Element set:     631\n"
    "Inclination:       98.5784 deg\n"
    "RA of node:        67.9021 deg\n"
    "Eccentricity:     0.0011482\n"
    "Arg of perigee:   213.4470 deg\n"
    "Mean anomaly:     146.5981 deg\n"
    "Mean motion:   14.29836527 rev/day\n"
    "Decay rate:      2.13e-07 rev/day^2\n"
    "Epoch rev:       25106\n"
    "Checksum:        288\n";

}  // namespace

TEST(VerboseKeps, ReadsEveryFieldOfABlock) {
  const auto blocks = parseVerboseKeps(kFullBlock);
  ASSERT_EQ(blocks.size(), 1u);
  const KepsRecord& k = blocks[0];
  EXPECT_EQ(k.nameText(), "AO-16");
  EXPECT_EQ(k.catalogNumber, 20439);
  EXPECT_EQ(k.elementSet, 631);
  EXPECT_EQ(k.epochRev, 25106);
  EXPECT_EQ(k.epochYear, 94);
  // Subtracting 94000 leaves a small rounding error in the double, so the decimal day matches
  // within a tolerance. The next check does the same subtraction and can therefore ask for the
  // exact value.
  EXPECT_NEAR(k.epochDay, 346.12345678, 1e-9);
  EXPECT_EQ(k.epochDay, 94346.12345678 - 94000.0);
  EXPECT_DOUBLE_EQ(k.inclination, 98.5784);
  EXPECT_DOUBLE_EQ(k.raan, 67.9021);
  EXPECT_DOUBLE_EQ(k.eccentricity, 0.0011482);
  EXPECT_DOUBLE_EQ(k.argPerigee, 213.4470);
  EXPECT_DOUBLE_EQ(k.meanAnomaly, 146.5981);
  EXPECT_DOUBLE_EQ(k.meanMotion, 14.29836527);
  EXPECT_DOUBLE_EQ(k.decayRate, 2.13e-07);
  // The tracking program's fields are those of a new record.
  EXPECT_EQ(k.stationA, 0.0);
  EXPECT_EQ(k.stationB, 9999);
  EXPECT_EQ(k.stationC, 9999);
  EXPECT_EQ(k.stationText[0], '\0');
}

TEST(VerboseKeps, EpochSplitsIntoYearAndDay) {
  struct Case {
    const char* value;
    int year;
    double day;
  };
  // The thousands are the year and the rest is the day: 94346.12345678 gives 94 and 346.12345678.
  // With fewer digits, 346.25 has no thousands and gives year 0, day 346.25.
  const Case cases[] = {
      {"94346.12345678", 94, 94346.12345678 - 94000.0},
      {"00001.5", 0, 1.5},
      {"99365.99999999", 99, 99365.99999999 - 99000.0},
      {"346.25", 0, 346.25},
      {"1e99", 0, 0.0},       // no two-digit year: left as in a new record
      {"garbage", 0, 0.0},
  };
  for (const Case& c : cases) {
    // The Satellite line opens the block; an epoch line without one before it would be skipped and
    // no block would come out.
    const auto blocks = parseVerboseKeps(std::string("Satellite: X\nEpoch time: ") + c.value + "\n");
    ASSERT_EQ(blocks.size(), 1u) << c.value;
    EXPECT_EQ(blocks[0].epochYear, c.year) << c.value;
    EXPECT_EQ(blocks[0].epochDay, c.day) << c.value;
  }
}

// Conversions as scanf does them: leading blanks skipped, trailing units
// ignored; what cannot be converted stays 0.
TEST(VerboseKeps, FieldConversions) {
  struct Case {
    const char* line;
    // The lambdas below capture nothing, so they convert to this plain function pointer. Integer
    // fields are widened to double, which holds these values exactly, so one table serves all
    // types.
    double (*get)(const KepsRecord&);
    double expected;
  };
  auto catalog = [](const KepsRecord& k) { return double(k.catalogNumber); };
  auto elementSet = [](const KepsRecord& k) { return double(k.elementSet); };
  auto rev = [](const KepsRecord& k) { return double(k.epochRev); };
  auto incl = [](const KepsRecord& k) { return k.inclination; };
  auto decay = [](const KepsRecord& k) { return k.decayRate; };
  // Out-of-range numbers are treated differently by field: catalog number 70000 becomes 0, while
  // element set 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and -1 becomes 65535. A real
  // number ends at the first character that does not fit, so "9.85e1deg" gives 98.5. One too large
  // for a double, such as 1e400, gives 0.
  const Case cases[] = {
      {"Catalog number:20439", catalog, 20439},
      {"Catalog number:   20439 (AO-16)", catalog, 20439},
      {"Catalog number: 65535", catalog, 65535},
      {"Catalog number: 70000", catalog, 0},  // does not fit the store's 16 bits
      {"Catalog number: -5", catalog, 0},
      {"Catalog number: ", catalog, 0},
      {"Element set: 631", elementSet, 631},
      {"Element set: 70000", elementSet, 70000 & 0xFFFF},  // low 16 bits only
      {"Element set: -1", elementSet, 0xFFFF},
      {"Epoch rev: 25106", rev, 25106},
      {"Epoch rev: -12", rev, -12},
      {"Epoch rev: 9999999999", rev, 0},
      {"Epoch rev: --3", rev, 0},
      {"Inclination:\t98.5 deg", incl, 98.5},
      {"Inclination: +98.5", incl, 98.5},
      {"Inclination: -.5", incl, -0.5},
      {"Inclination: 9.85e1deg", incl, 98.5},
      {"Inclination: deg", incl, 0},
      {"Inclination: nan", incl, 0},
      {"Inclination: inf", incl, 0},
      {"Inclination: 1e400", incl, 0},
      {"Inclination: 0x10", incl, 0},  // hex is not a keps number: reads the 0
      {"Decay rate: -1.5E-05 rev/day^2", decay, -1.5e-05},
  };
  for (const Case& c : cases) {
    const auto blocks = parseVerboseKeps(std::string("Satellite: X\n") + c.line + "\n");
    ASSERT_EQ(blocks.size(), 1u) << c.line;
    // Exact comparison holds because the text and the literal stand for the same decimal number
    // and should round to the same double.
    EXPECT_EQ(c.get(blocks[0]), c.expected) << c.line;
  }
}

TEST(VerboseKeps, NameFollowsTheLabelAndOneCharacter) {
  struct Case {
    const char* line;
    const char* name;
  };
  // The one character after the colon is dropped whatever it is, so an X there is lost and a
  // second blank stays in the name. Names are cut at 12 characters: "PACSAT-DO-17-B" has 14 and
  // loses "-B". A label with nothing after it still opens a block.
  const Case cases[] = {
      {"Satellite: AO-16", "AO-16"},
      {"Satellite:  AO-16", " AO-16"},
      {"Satellite:XAO-16", "AO-16"},
      {"Satellite: PACSAT-DO-17-B", "PACSAT-DO-17"},
      {"Satellite:", ""},
      {"Satellite: ", ""},
  };
  for (const Case& c : cases) {
    const auto blocks = parseVerboseKeps(std::string(c.line) + "\n");
    ASSERT_EQ(blocks.size(), 1u) << c.line;
    EXPECT_EQ(blocks[0].nameText(), c.name) << c.line;
  }
}

// Which lines belong to which block: each case lists the (name, catalog
// number, inclination) of the blocks it must yield.
TEST(VerboseKeps, BlockBoundaries) {
  // A 0 in catalog or inclination means that the line giving it did not reach the block.
  struct Expected {
    std::string name;
    int catalog;
    double inclination;
  };
  struct Case {
    const char* what;
    std::string text;
    std::vector<Expected> blocks;
  };
  // "Inclination: 98.5" has 17 characters, so pad is 82 blanks and the two together fill a piece
  // of exactly 99. Whatever is added after them begins the next piece.
  const std::string pad(99 - std::string("Inclination: 98.5").size(), ' ');
  // The NUL case passes its length of 33 (15 characters in the first line, 18 in the second),
  // because a string built from the literal alone would stop at the NUL. In the last of the
  // long-line cases pad loses one blank, giving 98 characters; CR LF then counts as a single line
  // end and still fits in the piece, whereas after 99 characters the line end falls into a piece
  // of its own.
  const Case cases[] = {
      {"two blocks without a blank line",
       "Satellite: A\nCatalog number: 1\nSatellite: B\nCatalog number: 2\n",
       {{"A", 1, 0}, {"B", 2, 0}}},
      {"a blank line ends the block", "Satellite: A\n\nCatalog number: 1\nInclination: 5\n", {{"A", 0, 0}}},
      {"any line without a label ends the block",
       "Satellite: A\nCatalog number: 1\nOrbit: decaying\nInclination: 5\n",
       {{"A", 1, 0}}},
      {"labels are case-sensitive", "Satellite: A\ncatalog number: 1\nInclination: 5\n", {{"A", 0, 0}}},
      {"a label must start the line", "Satellite: A\n Catalog number: 1\n", {{"A", 0, 0}}},
      {"lines before and between blocks are skipped",
       "Catalog number: 9\nSB KEPS\nSatellite: A\nCatalog number: 1\n\nInclination: 7\nSatellite: B\n",
       {{"A", 1, 0}, {"B", 0, 0}}},
      {"checksum lines stay inside the block",
       "Satellite: A\nChecksum: 12\nCatalog number: 1\nChecksum: x\nInclination: 5\n",
       {{"A", 1, 5}}},
      {"the last block ends with the file, no line end needed",
       "Satellite: A\nCatalog number: 1\nInclination: 5", {{"A", 1, 5}}},
      {"CR LF line ends", "Satellite: A\r\nCatalog number: 1\r\nInclination: 5\r\n\r\nSatellite: B\r\n",
       {{"A", 1, 5}, {"B", 0, 0}}},
      {"0x1A ends the file", "Satellite: A\nCatalog number: 1\n\x1ASatellite: B\n", {{"A", 1, 0}}},
      {"a NUL ends the text of its line", std::string("Satellite: A\0B\nCatalog number: 1\n", 33),
       {{"A", 1, 0}}},
      // A line of more than 99 characters goes on as a piece of its own,
      // which is read like a line.
      {"the rest of a long line is read as a line",
       "Satellite: A\nInclination: 98.5" + pad + "Catalog number: 3\nEpoch rev: 1\n", {{"A", 3, 98.5}}},
      {"the rest of a long line without a label ends the block",
       "Satellite: A\nInclination: 98.5" + pad + "deg\nCatalog number: 3\n", {{"A", 0, 98.5}}},
      {"a line of exactly 99 characters leaves an empty piece that ends the block",
       "Satellite: A\nInclination: 98.5" + pad + "\nCatalog number: 3\n", {{"A", 0, 98.5}}},
      {"a line of 98 characters and CR LF is one line",
       "Satellite: A\nInclination: 98.5" + pad.substr(1) + "\r\nCatalog number: 3\n", {{"A", 3, 98.5}}},
      {"no block at all", "SB KEPS @ AMSAT\n\n/EX\n", {}},
  };
  for (const Case& c : cases) {
    const auto blocks = parseVerboseKeps(c.text);
    // Stops the test on a wrong count, since the loop below indexes the expected list by the
    // parsed one.
    ASSERT_EQ(blocks.size(), c.blocks.size()) << c.what;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].nameText(), c.blocks[i].name) << c.what;
      EXPECT_EQ(blocks[i].catalogNumber, c.blocks[i].catalog) << c.what;
      EXPECT_EQ(blocks[i].inclination, c.blocks[i].inclination) << c.what;
    }
  }
}

// The file arrives in chunks; a line end split across two of them (CR in one,
// LF in the next) must read as in one piece.
TEST(VerboseKeps, ChunkBoundariesDoNotMatter) {
  // The first block has CR LF line ends and a CR LF blank line, the second has plain LF, so the
  // splits pass through both kinds.
  const std::string text = std::string("Satellite: A\r\nCatalog number: 1\r\n\r\n") + kFullBlock;
  const auto whole = parseVerboseKeps(text);
  ASSERT_EQ(whole.size(), 2u);
  // Both ends are included, so the first or the second chunk is empty once. Every other position
  // is tried too, including the middle of labels and numbers.
  for (std::size_t split = 0; split <= text.size(); ++split) {
    std::vector<KepsRecord> blocks;
    // The parser hands over each block through this callback, so the record is copied into the
    // list. The completeness flag is ignored here.
    VerboseKepsParser parser([&](const KepsRecord& k, bool) { blocks.push_back(k); });
    parser.feed(std::string_view(text).substr(0, split));
    parser.feed(std::string_view(text).substr(split));
    // Ends the input: the last block may have no blank line or new Satellite line after it, so it
    // is complete only once the parser knows that nothing more follows.
    parser.finish();
    ASSERT_EQ(blocks.size(), whole.size()) << split;
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(sameBytes(blocks[i], whole[i])) << split;
  }
}

// A block is whole only with every orbit line read: a line lost or one whose
// value cannot be read leaves it incomplete; element set, epoch revolution
// and checksum may be missing.
TEST(VerboseKeps, BlockIsCompleteOnlyWithEveryElement) {
  // Gives one flag for each block, so comparing with a list of one value also checks that the text
  // gave exactly one block.
  auto completeness = [](const std::string& text) {
    std::vector<bool> out;
    VerboseKepsParser parser([&](const KepsRecord&, bool complete) { out.push_back(complete); });
    parser.feed(text);
    parser.finish();
    return out;
  };
  // Works on a copy and removes the line from its label up to and including the line end; leaving
  // the line end would make a blank line, which ends the block early. A label that is not in the
  // text makes erase throw, so a misspelt one fails the test instead of passing unnoticed.
  auto without = [](std::string_view label) {
    std::string text = kFullBlock;
    const auto at = text.find(label);
    text.erase(at, text.find('\n', at) + 1 - at);
    return text;
  };
  EXPECT_EQ(completeness(kFullBlock), std::vector<bool>{true});
  for (const char* optional : {"Element set:", "Epoch rev:", "Checksum:"})
    EXPECT_EQ(completeness(without(optional)), std::vector<bool>{true}) << optional;
  for (const char* needed : {"Catalog number:", "Epoch time:", "Inclination:", "RA of node:", "Eccentricity:",
                             "Arg of perigee:", "Mean anomaly:", "Mean motion:", "Decay rate:"})
    EXPECT_EQ(completeness(without(needed)), std::vector<bool>{false}) << needed;
  std::string unreadable = kFullBlock;
  // Replaces the 11 characters of the number and keeps its label. The line therefore still belongs
  // to the block, which does not end there, and it is the unreadable value that makes the block
  // incomplete.
  unreadable.replace(unreadable.find("14.29836527"), 11, "fourteen");
  EXPECT_EQ(completeness(unreadable), std::vector<bool>{false});
}
