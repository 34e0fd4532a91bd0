// SPDX-License-Identifier: GPL-3.0-or-later
// The settings as a station writes them: the README's example works when
// pasted, and what the configuration holds but Helmsman cannot use is said.
#include <corvan/helmsman/controller.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_station.h"

using namespace corvan::helmsman;
using corvan::helmsman::fixture::TestStation;

namespace {

// The indented block after the README's marker line, as a reader pastes it.
std::string readmeExample() {
  // The README lies two folders above the test data. An unreadable file gives empty text, so the
  // block comes back empty and the caller's assertion on [Helmsman] stops the test.
  std::istringstream in(fixture::readText(std::filesystem::path(CORVAN_TEST_DATA_DIR) / ".." / ".." / "README.md"));
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == "<!-- helmsman-ini -->") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    // Once the block has begun, a line without four leading spaces ends it, even an empty one, so
    // a blank line inside the example must be indented too. Before that, unindented lines after
    // the marker are skipped.
    if (line.rfind("    ", 0) == 0)
      block += line.substr(4) + "\n";
    else if (!line.empty() || !block.empty())
      if (!block.empty()) break;
  }
  return block;
}

struct Lines final : LogSink {
  void log(LogLevel, std::string_view text) override { lines.emplace_back(text); }
  // Counts log lines that hold the text, not occurrences: a line with it twice counts once.
  int count(std::string_view s) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(s) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

void writeIni(const TestStation& station, const std::string& text) {
  // Truncating drops the coordinates the TestStation constructor wrote, so the text must bring its
  // own [Station] if it needs one. The temporary stream closes at the end of this statement, so
  // the file is complete before the profile adds to it.
  std::ofstream(station.dir() / "CORVAN.INI", std::ios::trunc) << text;
  station.ini().writeString("General", "Corvan Directory", station.dir().string());
}

}  // namespace

TEST(SettingsTest, TheReadmeExampleWorksWhenPasted) {
  const std::string example = readmeExample();
  ASSERT_NE(example.find("[Helmsman]"), std::string::npos) << example;
  TestStation station;
  writeIni(station, example);
  // A newer set for AO-16 in the element file the example names.
  std::ofstream(station.dir() / "amateur.tle")
      << "AO 16\n"
         "1 20439U 90005D   94345.50000000  .00000021  00000-0  00000-0 0  6324\n"
         "2 20439  98.5700  73.1000 0011500 200.0000 160.0000 14.29836800251800\n";
  const HelmsmanSettings s = readSettings(station.ini());
  // The message is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(s.problems.empty()) << s.problems.front();
  ASSERT_TRUE(s.station);
  EXPECT_DOUBLE_EQ(s.station->latitude, 52.37);
  EXPECT_DOUBLE_EQ(s.station->longitude, 4.89);
  EXPECT_DOUBLE_EQ(s.station->height, 10.0);
  ASSERT_EQ(s.satellites.size(), 1u);
  EXPECT_EQ(s.satellites[0].name, "AO-16");
  EXPECT_EQ(s.satellites[0].uplinks[0], 145900000u);
  EXPECT_EQ(s.satellites[0].downlinks[0], 437026250u);
  EXPECT_EQ(s.tleFile, station.dir() / "amateur.tle");
  EXPECT_EQ(s.rotorRange.azimuthMax, 360);
  const auto sats = buildCatalogue(s, readAllElements(s));
  ASSERT_EQ(sats.size(), 1u);
  ASSERT_TRUE(sats[0].model);
  // 94345.5 in the first element line is year 94, day 345.5. The store holds a set for AO-16 as
  // well, so this shows which of the two was chosen.
  EXPECT_DOUBLE_EQ(sats[0].model->elements().epochDay, 345.5);  // from the element file
  EXPECT_TRUE(catalogueGaps(sats).empty());
}

TEST(SettingsTest, WhatCannotBeUsedIsSaid) {
  // Each row holds a single fault, and said is a part of the one message expected for it. The last
  // row counts [general] as a repeat of [General]: case does not tell sections apart.
  const struct {
    const char* ini;
    const char* said;
  } cases[] = {
      {"[Station]\nLatitude=52.37 ; degrees\nLongitude=4.89\n",
       "[Station] Latitude=52.37 ; degrees is not a number (a comment goes on a line of its own)"},
      {"[Helmsman]\nMin Elevation=0  Dead Band=2\n", "[Helmsman] Min Elevation=0  Dead Band=2 is not a number"},
      {"[Satellite 1]\nDownlink 1=437026250 ; Hz\n", "[Satellite 1] is not read: [General] Satellites=0"},
      {"[General]\nSatellites=2\n[Satellite 1]\nName=AO-16\n[Satellite 2]\nDownlink 1=437100000\n",
       "[Satellite 2] has no Name=: it is not followed"},
      {"[General]\nSatellites=1\n[Satellite 1]\nName=AO-16\n[Satellite 2]\nName=WO-18\n",
       "[Satellite 2] is not read: [General] Satellites=1"},
      {"[Helmsman]\nAzimuth Min=0\nAzimuth Max=20\n", "are no rotor's range"},
      // An example pasted below the engine's own sections.
      {"[General]\nSatellites=0\n[Station]\n[general]\nSatellites=1\n", "[general] appears more than once in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    TestStation station;
    writeIni(station, c.ini);
    const auto problems = readSettings(station.ini()).problems;
    // Exactly one: a second complaint about the same text fails as well, and problems[0] below
    // needs an entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
  }
}

TEST(SettingsTest, SatellitesWithoutKepsOrFrequenciesAreSaidOnce) {
  TestStation station;
  // The constructor's coordinates and folder stay here, as keys are only added.
  auto ini = station.ini();
  ini.writeString("General", "Satellites", "3");
  ini.writeString("Satellite 1", "Name", "AO-16");
  ini.writeString("Satellite 1", "Downlink 1", "437026250");
  ini.writeString("Satellite 2", "Name", "WO-18");
  ini.writeString("Satellite 3", "Name", "XO-99");
  // A bare file name is taken from the station's folder, as the full path expected in the log
  // shows.
  ini.writeString("Helmsman", "TLE File", "nowhere.tle");
  Lines log;
  Controller c(readSettings(ini), log, nullptr, nullptr, nullptr);
  c.start(fixture::kReferenceStart);
  c.reloadKeps(fixture::kReferenceStart + 60);  // the keps changed: nothing new to say
  EXPECT_EQ(log.count("No keps for XO-99"), 1);
  EXPECT_EQ(log.count("No frequencies for WO-18 "), 1);
  EXPECT_EQ(log.count("The TLE File " + (station.dir() / "nowhere.tle").string() + " cannot be read"), 1);
  // One downlink is enough to count as having frequencies, and the unreadable element file does
  // not keep the stored keps from being used.
  EXPECT_EQ(log.count("AO-16"), 0);
}
