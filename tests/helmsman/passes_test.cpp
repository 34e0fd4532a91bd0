// SPDX-License-Identifier: GPL-3.0-or-later
// Passes over the station against a reference computed once with an
// independent implementation (tests/data/helmsman/make_pass_reference.py).
#include <corvan/helmsman/catalogue.h>
#include <corvan/helmsman/pass_list.h>
#include <corvan/helmsman/passes_run.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "constellation.h"
#include "test_station.h"

using namespace corvan::helmsman;
using corvan::helmsman::fixture::kReferenceStart;
using corvan::helmsman::fixture::TestStation;

namespace {

double angleDiff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Runs the pass listing on two temporary files and returns what it wrote to out followed by what
// it wrote to err. A test that compares the whole text therefore also proves that nothing went to
// err.
std::string run(const CommandLine& c, const HelmsmanSettings& s, int* status) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  *status = runPasses(c, s, kReferenceStart, out, err);
  std::string text;
  for (std::FILE* f : {out, err}) {
    // The stream was just written: it must be repositioned before it may be read, and reading has
    // to begin at its start.
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

// Rows and predicted passes are paired by position, so the list must come in the reference's order
// as well as hold the same passes.
TEST(PassesTest, MatchTheReferencePasses) {
  TestStation station;
  const HelmsmanSettings settings = readSettings(station.ini());
  ASSERT_TRUE(settings.station);
  const auto satellites = buildCatalogue(settings, readAllElements(settings));
  ASSERT_EQ(satellites.size(), 4u);  // every satellite of the store: none configured

  PassSearch search;
  search.from = kReferenceStart;
  search.hours = 24;
  const auto list = passList(satellites, *settings.station, search);

  std::istringstream ref(fixture::readText(std::filesystem::path(CORVAN_TEST_DATA_DIR) / "helmsman" /
                                           "passes_reference.txt"));
  std::string name;
  double aos, maxTime, maxEl, los, aosAz, losAz;
  std::size_t i = 0;
  while (ref >> name >> aos >> maxTime >> maxEl >> los >> aosAz >> losAz) {
    SCOPED_TRACE(name + " pass at " + utcText(aos));
    // Stops before the index below runs past the end when the reference has more rows than passes
    // were found.
    ASSERT_LT(i, list.size());
    const auto& got = list[i++];
    EXPECT_EQ(got.satellite, name);
    EXPECT_NEAR(got.pass.aos, aos, 1.0);
    EXPECT_NEAR(got.pass.los, los, 1.0);
    EXPECT_NEAR(got.pass.maxElevation, maxEl, 0.05);
    // Near the top the elevation hardly changes: the moment is looser.
    EXPECT_NEAR(got.pass.maxTime, maxTime, 10.0);
    EXPECT_LT(angleDiff(got.pass.aosAzimuth, aosAz), 0.1);
    EXPECT_LT(angleDiff(got.pass.losAzimuth, losAz), 0.1);
  }
  // The loop ends quietly at a missing file or a malformed row. The fixed count catches that, and
  // the next check catches passes found beyond the reference.
  EXPECT_EQ(i, 36u);
  EXPECT_EQ(list.size(), i);
}

// The two ranges are taken one second apart around t, so their plain difference is already in
// km/s, positive while the satellite recedes. Ten moments are checked, whether or not the
// satellite is above the horizon.
TEST(PassesTest, RangeRateIsTheChangeOfRange) {
  TestStation station;
  const HelmsmanSettings settings = readSettings(station.ini());
  const auto satellites = buildCatalogue(settings, readAllElements(settings));
  const auto& model = *satellites.front().model;
  for (double t = kReferenceStart; t < kReferenceStart + 6000; t += 600) {
    const auto a = lookAnglesAt(model, *settings.station, t - 0.5);
    const auto b = lookAnglesAt(model, *settings.station, t + 0.5);
    const auto mid = lookAnglesAt(model, *settings.station, t);
    ASSERT_TRUE(a && b && mid);
    EXPECT_NEAR(mid->rangeRate, b->range - a->range, 1e-4);  // km/s
  }
}

TEST(PassesTest, APassUnderWayAtAnEdgeKeepsItsOwnAosAndLos) {
  TestStation station;
  const HelmsmanSettings settings = readSettings(station.ini());
  const auto satellites = buildCatalogue(settings, readAllElements(settings));
  // WO-18's first reference pass runs from 786759131.5 to 786759877.4: start and end inside it.
  PassSearch search;
  // The window opens 168.5 s after AOS and its 400 s end at 786759700, 177.4 s before LOS. Both
  // edges thus cut the pass, while its top, at about 786759503, lies inside.
  search.from = 786759300;
  search.hours = 400.0 / 3600.0;
  // The name is given without its hyphen and in lower case, and must still find WO-18.
  const auto list = passList(satellites, *settings.station, search, "wo18");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].pass.startsBefore);
  EXPECT_TRUE(list[0].pass.endsAfter);
  EXPECT_NEAR(list[0].pass.aos, 786759131.5, 1.0);
  EXPECT_NEAR(list[0].pass.los, 786759877.4, 1.0);
  EXPECT_NEAR(list[0].pass.maxElevation, 13.667, 0.05);
  // In the printed line "<" after the AOS and ">" after the LOS mark the ends that lie outside the
  // window.
  EXPECT_NE(formatPassList(list, search, *settings.station)
                .find("WO-18        1994-12-07 00:12:12<  220  1994-12-07 00:18:23   13.7  1994-12-07 00:24:37>  331"),
            std::string::npos);
}

TEST(PassesTest, PrintedListAndItsRefusals) {
  TestStation station;
  HelmsmanSettings settings = readSettings(station.ini());
  int status = -1;
  CommandLine c;
  c.mode = RunMode::Passes;
  c.satellite = "WO-18";
  c.hours = 3;
  c.from = kReferenceStart;
  const std::string text = run(c, settings, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text,
            "Passes from 1994-12-07 00:00:00 UTC for 3 hours over 52.3700 N 4.8900 E, 10 m\n"
            "SATELLITE    AOS (UTC)              AZ  MAX (UTC)               EL  LOS (UTC)              AZ\n"
            "WO-18        1994-12-07 00:12:12   220  1994-12-07 00:18:23   13.7  1994-12-07 00:24:37   331\n");

  c.satellite = "XO-99";
  EXPECT_NE(run(c, settings, &status).find("no keps for XO-99"), std::string::npos);
  EXPECT_EQ(status, 1);
  // The satellite is still the unknown one here, so the missing station has to be named even when
  // the keps are missing too.
  settings.station.reset();
  EXPECT_NE(run(c, settings, &status).find("\"Latitude\""), std::string::npos);
  EXPECT_EQ(status, 1);
}

// Configured satellites replace the default of taking the whole store. The name "ao16" has to
// match "AO 16" in the extra file, whose newer set must win over the store's.
TEST(PassesTest, ConfiguredSatellitesTakeTheNewestMatchingKeps) {
  TestStation station;
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "2");
  ini.writeString("Satellite 1", "Name", "ao16");
  ini.writeString("Satellite 1", "Downlink 1", "437026000");
  ini.writeString("Satellite 2", "Name", "PACSIM");
  // A two-line file with a newer set for AO-16 beside the store.
  const auto tle = station.dir() / "extra.tle";
  std::ofstream(tle) << "AO 16\n"
                        "1 20439U 90005D   94345.50000000  .00000021  00000-0  00000-0 0  6324\n"
                        "2 20439  98.5700  73.1000 0011500 200.0000 160.0000 14.29836800251800\n";
  ini.writeString("Helmsman", "TLE File", tle.string());
  const HelmsmanSettings settings = readSettings(ini);
  ASSERT_EQ(settings.satellites.size(), 2u);
  EXPECT_EQ(settings.satellites[0].downlinks[0], 437026000u);
  const auto satellites = buildCatalogue(settings, readAllElements(settings));
  ASSERT_EQ(satellites.size(), 2u);
  ASSERT_TRUE(satellites[0].model);
  // The epoch field 94345.5 is day 345.5 of 1994, so this value shows which of the two sets was
  // taken.
  EXPECT_DOUBLE_EQ(satellites[0].model->elements().epochDay, 345.5);
  // A satellite without keps stays in the catalogue with an empty model, so code that walks the
  // catalogue must test the model before using it.
  EXPECT_FALSE(satellites[1].model);  // no keps for it anywhere
}

namespace {

// The plain search the quick one must agree with: a sample every 5 s, each
// edge halved down to a millisecond.
std::vector<Pass> denseSearch(const corvan::shared::Sgp4& model, const Station& st, double from, double to) {
  // Gives whole passes only: one already up at the start has no rise to record, and one still up
  // at the end is never added.
  std::vector<Pass> out;
  auto up = [&](double t) { return lookAnglesAt(model, st, t)->elevation >= 0; };
  auto edge = [&](double a, double b) {
    // The state at b tells a rise from a set. Each halving keeps b on that side and a on the
    // other, so the crossing stays between them. A 5 s step takes 13 halvings, to about 0.0006 s.
    const bool rising = up(b);
    while (b - a > 0.001) {
      const double m = 0.5 * (a + b);
      (up(m) == rising ? b : a) = m;
    }
    return 0.5 * (a + b);
  };
  bool was = up(from);
  Pass p;
  for (double t = from; t + 5 <= to; t += 5) {
    const bool now = up(t + 5);
    if (now && !was) p.aos = edge(t, t + 5);
    if (!now && was && p.aos > 0) {
      p.los = edge(t, t + 5);
      out.push_back(p);
    }
    // The sample at the end of this step serves as the start of the next, so an edge between two
    // steps cannot be lost.
    was = now;
  }
  return out;
}

}  // namespace

TEST(PassesTest, QuickSearchFindsThePassesOfADenseOne) {
  // Low orbits and two 12-hour eccentric ones, over two days.
  const auto sats = fixture::constellation(20);
  const Station st{52.37, 4.89, 10.0};
  PassSearch search;
  search.from = fixture::kConstellationEpoch;
  search.hours = 48;
  int compared = 0;
  for (const auto& s : sats) {
    SCOPED_TRACE(s.config.name);
    auto quick = predictPasses(*s.model, st, search);
    // The dense search leaves out passes cut by the window, so the quick search's cut ones must go
    // before the counts are compared.
    std::erase_if(quick, [](const Pass& p) { return p.startsBefore || p.endsAfter; });
    auto dense = denseSearch(*s.model, st, search.from, search.from + search.hours * 3600);
    // Passes shorter than the quick search's least step may be missed by design.
    std::erase_if(dense, [](const Pass& p) { return p.los - p.aos < 60; });
    // The same limit has to apply to both lists, or a short pass that the quick search did find
    // would upset the count.
    std::erase_if(quick, [](const Pass& p) { return p.los - p.aos < 60; });
    // Passes are compared by index below, so unequal lists must end the test here.
    ASSERT_EQ(quick.size(), dense.size());
    for (std::size_t i = 0; i < quick.size(); ++i) {
      EXPECT_NEAR(quick[i].aos, dense[i].aos, 1.0);
      EXPECT_NEAR(quick[i].los, dense[i].los, 1.0);
      ++compared;
    }
  }
  // Two empty lists would agree as well; this makes sure that enough passes were really compared,
  // more than twelve a satellite on average.
  EXPECT_GT(compared, 250);
}
