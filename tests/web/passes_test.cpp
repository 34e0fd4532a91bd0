// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/passes.h"

namespace corvan::web {
namespace {

// As `helmsman --passes` prints it.
constexpr const char* kTable =
    "Passes from 2027-01-01 00:00:00 UTC for 24 hours over 52.3700 N 4.8900 E, 10 m\n"
    "SATELLITE    AOS (UTC)            AZ   MAX (UTC)            EL    LOS (UTC)            AZ\n"
    "AO-16        2027-01-01 00:00:00<  123  2027-01-01 00:04:00  45.6  2027-01-01 00:09:30  301\n"
    "FOX 1B       2027-01-01 01:00:00   10  2027-01-01 01:05:00   8.2  2027-01-01 01:10:00>   0\n"
    "AO-16        2027-01-01 not a time\n";

// Checks the reading of the controller's printed pass table and what is made of it: the pass under
// way or next, the satellite's position at one moment, and the polar plot. Rows that do not parse,
// such as the header lines and the one without a time, are skipped. A "<" after the first time
// means the pass began before the window, a ">" after the last that it goes on beyond it.
TEST(WebPasses, ReadsTheControllersTable) {
  const auto rows = parsePassList(kTable);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].satellite, "AO-16");
  EXPECT_EQ(rows[0].aos, 1798761600);
  EXPECT_TRUE(rows[0].startsBefore);
  EXPECT_DOUBLE_EQ(rows[0].maxElevation, 45.6);
  EXPECT_DOUBLE_EQ(rows[0].losAzimuth, 301);
  EXPECT_EQ(rows[1].satellite, "FOX 1B");  // a name with a blank
  EXPECT_TRUE(rows[1].endsAfter);
  EXPECT_TRUE(parsePassList("Passes from ...\nNo passes.\n").empty());
}

TEST(WebPasses, CurrentOrNextAndTheSampleOfAShortWindow) {
  const auto rows = parsePassList(kTable);
  EXPECT_EQ(currentOrNextPass(rows, 1798761600 + 60)->satellite, "AO-16");   // under way
  // The AO-16 pass ends 570 seconds in, so at 1000 the choice falls on FOX 1B, which rises at
  // 3600.
  EXPECT_EQ(currentOrNextPass(rows, 1798761600 + 1000)->satellite, "FOX 1B");  // the next one
  // With a name given, the AO-16 pass under way is passed over.
  EXPECT_EQ(currentOrNextPass(rows, 1798761600 + 60, "FOX 1B")->satellite, "FOX 1B");
  // Later than the last row's end, so there is no pass to return.
  EXPECT_EQ(currentOrNextPass(rows, 1798900000), nullptr);
  // A one-second window inside a pass: the one row gives where it is.
  const auto s = sampleFromPassList(
      "Passes from ...\nSATELLITE ...\n"
      "AO-16        2027-01-01 00:02:00<  140  2027-01-01 00:02:01  30.5  2027-01-01 00:02:01>  141\n",
      1798761720);
  ASSERT_TRUE(s);
  // The azimuth comes from the row's first time and the elevation from its maximum; within one
  // second they describe the same spot.
  EXPECT_DOUBLE_EQ(s->azimuth, 140);
  EXPECT_DOUBLE_EQ(s->elevation, 30.5);
  EXPECT_FALSE(sampleFromPassList(kTable, 0));  // two rows: not one window's
}

TEST(WebPasses, PolarPlotPutsNorthUpAndTheZenithInTheMiddle) {
  const std::string svg = polarSvg({{0, 0, 0}, {1, 90, 90}, {2, 180, 0}}, LookSample{1, 90, 90}, "AO-16 <pass>");
  // The centre is 120,120 and the horizon lies 100 from it; the distance is 100 * (90 - elevation)
  // / 90. North on the horizon is 120,20, as SVG counts y downwards, and south is 120,220. At
  // elevation 90 the distance is 0 whatever the azimuth.
  EXPECT_NE(svg.find("points=\"120.0,20.0 120.0,120.0 120.0,220.0 \""), std::string::npos);
  EXPECT_NE(svg.find("<circle cx=\"120.0\" cy=\"120.0\" r=\"5\""), std::string::npos);
  EXPECT_NE(svg.find("<title>AO-16 &lt;pass&gt;</title>"), std::string::npos);
}

}  // namespace
}  // namespace corvan::web
