// SPDX-License-Identifier: GPL-3.0-or-later
// Two-line element sets and keps store records as orbital elements.
#include <corvan/shared/keps_store.h>
#include <corvan/shared/orbital_elements.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace corvan::shared;

namespace {

// The fields are found by column, so the blanks in these two lines are part of the data. The tests
// overwrite columns in them and rely on the positions.
const char* kLine1 = "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985";
const char* kLine2 = "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774";

// Columns count from 1, as in the usual description of the format, so 19 means index 18, the first
// digit of the epoch year. The text replaces as many characters as it has, which keeps later
// fields in place. The check digit is not worked out again, so the tests that expect such a line
// to be read need a parser that does not insist on it.
std::string withColumns(std::string line, std::size_t first, const std::string& text) {
  line.replace(first - 1, text.size(), text);
  return line;
}

}  // namespace

TEST(TwoLineElementsTest, ReadsEveryFieldFromItsColumns) {
  const auto e = parseTwoLineElements(kLine1, kLine2, "  DELTA 1 DEB  ");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "DELTA 1 DEB");
  EXPECT_EQ(e->catalogNumber, 6251u);
  EXPECT_EQ(e->epochYear, 2006);
  EXPECT_DOUBLE_EQ(e->epochDay, 176.82412014);
  EXPECT_DOUBLE_EQ(e->meanMotionDot, 0.00008885);
  // The field reads 12808-3: a decimal point is implied before the digits and the last two
  // characters are the power of ten.
  EXPECT_DOUBLE_EQ(e->bstar, 0.12808e-3);
  EXPECT_DOUBLE_EQ(e->inclination, 58.0579);
  EXPECT_DOUBLE_EQ(e->raan, 54.0425);
  // Here too the decimal point is implied, so 0030035 means 0.0030035.
  EXPECT_DOUBLE_EQ(e->eccentricity, 0.0030035);
  EXPECT_DOUBLE_EQ(e->argPerigee, 139.1568);
  EXPECT_DOUBLE_EQ(e->meanAnomaly, 221.1854);
  EXPECT_DOUBLE_EQ(e->meanMotion, 15.56387291);
  EXPECT_EQ(e->revolution, 677u);  // column 69 is the check digit
  // 2006 day 176.82412014 = 2006-06-25 19:46:43.98 UTC.
  EXPECT_NEAR(e->epochUnix(), 1151264803.98, 0.001);
}

TEST(TwoLineElementsTest, PackedFieldsAndYears) {
  struct Case {
    const char* nddot;  // columns 45-52
    const char* bstar;  // columns 54-61
    // A field " 12345+1" is 0.12345 times 10, or 1.2345. A blank field counts as zero and does not
    // spoil the set.
    double wantNddot, wantBstar;
  } cases[] = {
      {" 00000-0", " 28098-4", 0.0, 0.28098e-4},
      {"-30915-6", " 18784-3", -0.30915e-6, 0.18784e-3},
      {" 12345+1", "-11606-4", 1.2345, -0.11606e-4},
      {"        ", "        ", 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bstar);
    const auto e = parseTwoLineElements(withColumns(withColumns(kLine1, 45, c.nddot), 54, c.bstar), kLine2);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->meanMotionDdot, c.wantNddot, 1e-15);
    EXPECT_NEAR(e->bstar, c.wantBstar, 1e-15);
  }
  // Two-digit years turn at 57: 57 and up belong to the 1900s, 56 and below to the 2000s.
  EXPECT_EQ(parseTwoLineElements(withColumns(kLine1, 19, "57"), kLine2)->epochYear, 1957);
  EXPECT_EQ(parseTwoLineElements(withColumns(kLine1, 19, "56"), kLine2)->epochYear, 2056);
  EXPECT_EQ(parseTwoLineElements(withColumns(kLine1, 19, "00"), kLine2)->epochYear, 2000);
}

TEST(TwoLineElementsTest, RefusesDamagedSets) {
  const std::string l1 = kLine1, l2 = kLine2;
  // Each case damages one thing and leaves the rest readable. Some fields begin like a number or
  // spell one a C parser would take, such as 58.x57 and inf, so reading as far as possible is not
  // enough: the whole field must be a finite number.
  const struct {
    const char* what;
    std::string line1, line2;
  } cases[] = {
      {"line numbers swapped", l2, l1},
      {"line 1 cut short", l1.substr(0, 40), l2},
      {"letters in the inclination", l1, withColumns(l2, 9, "  58.x57")},
      {"mean motion zero", l1, withColumns(l2, 53, " 0.00000000")},
      {"day of year 0", withColumns(l1, 21, "000.82412014"), l2},
      {"exponent without digit", withColumns(l1, 54, " 12808- "), l2},
      {"infinite decay", withColumns(l1, 34, "       inf"), l2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parseTwoLineElements(c.line1, c.line2));
  }
}

TEST(TwoLineElementsTest, TextWithAndWithoutNames) {
  // Four sets, of which three survive. The bare one must not inherit the name AO-16, and the
  // broken one must not stop the reader from finding the set after it. The leading "0 " of a name
  // line is not part of the name.
  const std::string text = std::string("AO-16\r\n") + kLine1 + "\r\n" + kLine2 + "\r\n\r\n" +  // named
                           kLine1 + "\n" + kLine2 + "\n" +                                   // bare
                           "0 BROKEN\n" + kLine1 + "\n" + "2 garbage\n" +                      // skipped
                           "0 LAST ONE\n" + kLine1 + "\n" + kLine2;                          // no final LF
  const auto sets = parseTwoLineText(text);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].name, "AO-16");
  EXPECT_EQ(sets[1].name, "");
  EXPECT_EQ(sets[2].name, "LAST ONE");
}

TEST(TwoLineElementsTest, KepsRecordsBecomeElements) {
  KepsRecord r = newKepsRecord();
  EXPECT_FALSE(elementsFromKepsRecord(r));  // a free slot
  r.setName("AO-16");
  r.catalogNumber = 20439;
  // The record keeps a two-digit year, which comes out as 1994 below.
  r.epochYear = 94;
  r.epochDay = 340.21837410;
  r.decayRate = 2.13e-07;
  r.inclination = 98.5784;
  r.raan = 67.9021;
  r.eccentricity = 0.0011482;
  r.argPerigee = 213.4470;
  r.meanAnomaly = 146.5981;
  r.meanMotion = 14.29836527;
  r.epochRev = 25106;
  const auto e = elementsFromKepsRecord(r);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "AO-16");
  EXPECT_EQ(e->epochYear, 1994);
  // Nothing set in the record supplies a drag term, so the elements carry zero, while the decay
  // rate passes through unchanged.
  EXPECT_EQ(e->bstar, 0.0);
  EXPECT_EQ(e->meanMotionDot, 2.13e-07);
  EXPECT_EQ(e->revolution, 25106u);

  // The plus turns each lambda into a plain function pointer. Without it the four would have
  // different types and could not share one list. A NaN needs its own check, since comparing it
  // with a limit is false either way.
  for (auto damage : {+[](KepsRecord& k) { k.eccentricity = 1.0; }, +[](KepsRecord& k) { k.meanMotion = 0; },
                      +[](KepsRecord& k) { k.epochYear = 100; },
                      +[](KepsRecord& k) { k.raan = std::numeric_limits<double>::quiet_NaN(); }}) {
    // Starts from the good record each time, so one damage cannot hide the effect of the next.
    KepsRecord bad = r;
    damage(bad);
    EXPECT_FALSE(elementsFromKepsRecord(bad));
  }
}
