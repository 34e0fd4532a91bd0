// SPDX-License-Identifier: GPL-3.0-or-later
// The first set-up: the answers asked for, the CORVAN.INI they make (read
// back by the engine's own settings code), and no overwrite unless asked.
#include <gtest/gtest.h>

#include <sstream>

#include <corvan/platform/profile.h>

#include "config/default_equations.h"
#include "config/first_run.h"
#include "config/settings.h"
#include "link/tnc_types.h"
#include "scratch_dir.h"

namespace corvan::engine::test {
namespace {

InitAnswers complete(const ScratchDir& dir) {
  InitAnswers a;
  a.callsign = "N0CALL";
  a.port = "tcp:localhost:8001";
  a.satellites = {{"PACSIM", "PACSIM-11", "PACSIM-12"}, {"SAT2", "SAT2-11", "SAT2-12"}};
  a.dataFolder = (dir.root() / "data").string();
  return a;
}

TEST(FirstRun, TheWrittenConfigurationWorksASoftwareTncStation) {
  ScratchDir dir;
  const auto home = dir.root() / "home";
  const InitResult r = writeConfiguration(home, complete(dir));
  ASSERT_TRUE(r.ok) << r.message;
  const platform::Profile ini(home / "CORVAN.INI");
  EngineSettings s;
  ASSERT_TRUE(readSatelliteSettings(ini, 2, s)) << "its Comms Setting names a [Comms m]";
  EXPECT_EQ(s.callsign, "N0CALL");
  EXPECT_EQ(s.name, "SAT2");
  EXPECT_EQ(s.bdcstCallsign, "SAT2-11");
  EXPECT_EQ(s.bbsCallsign, "SAT2-12");
  EXPECT_EQ(s.satelliteDirectory, (dir.root() / "data" / "SAT2").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir.root() / "data" / "SAT2"));
  EXPECT_EQ(s.comms.tncType, kTncKissOnly) << "a TCP port is plain KISS";
  EXPECT_FALSE(s.comms.testSmack);
  EXPECT_EQ(ini.getString("Ports", "COM1", "", 99), "tcp:localhost:8001");
  EXPECT_EQ(FindSatelliteByName(ini, "PACSIM"), 1);
  // The station asks for something from its first pass: its equations, in
  // the Corvan directory for every satellite.
  EXPECT_EQ(ini.getString("General", "Corvan Directory", "", 200), (dir.root() / "data").string());
  EXPECT_EQ(ScratchDir::read(dir.root() / "data" / "TAVO.EQN"), defaultEquationText("N0CALL"));
  EXPECT_NE(r.message.find("TAVO.EQN"), std::string::npos) << r.message;
}

TEST(FirstRun, AnExistingConfigurationIsKeptUnlessForced) {
  ScratchDir dir;
  ScratchDir::write(dir.root() / "corvan.ini", "[Station]\nCallsign=G0OLD\n");
  InitAnswers a = complete(dir);
  InitResult r = writeConfiguration(dir.root(), a);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.refused);
  EXPECT_EQ(ScratchDir::read(dir.root() / "corvan.ini"), "[Station]\nCallsign=G0OLD\n");
  a.force = true;
  r = writeConfiguration(dir.root(), a);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(platform::Profile(dir.root() / "corvan.ini").getString("Station", "Callsign", "", 10), "N0CALL")
      << "the file is replaced under the name it had";
  // The operator's equations outlive a forced new configuration.
  ScratchDir::write(dir.root() / "data" / "TAVO.EQN", "[AUTO] { FILETYPE = 3 }");
  a.callsign = "G4ABC";
  r = writeConfiguration(dir.root(), a);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ScratchDir::read(dir.root() / "data" / "TAVO.EQN"), "[AUTO] { FILETYPE = 3 }");
}

TEST(FirstRun, AnswersAreAskedForUntilTheyAreGood) {
  ScratchDir dir;
  InitAnswers a;
  a.dataFolder = (dir.root() / "data").string();
  // A bad callsign, then a good one; a serial port, its TNC model after a
  // wrong number; a wrong choice, then the simulator and one typed in.
  std::istringstream in("TOOLONG7\ng0abc-2\n/dev/ttyUSB0\n9\n7\nX\n1 AO99,AO99-11,AO99-12\n");
  std::ostringstream out;
  ASSERT_TRUE(askAnswers(in, out, a)) << out.str();
  EXPECT_EQ(a.callsign, "G0ABC-2");
  EXPECT_EQ(a.port, "/dev/ttyUSB0");
  EXPECT_EQ(a.tncType, 7);
  ASSERT_EQ(a.satellites.size(), 2u);
  EXPECT_EQ(a.satellites[0].name, "PACSIM");
  EXPECT_EQ(a.satellites[1].bbsCall, "AO99-12");
  EXPECT_NE(out.str().find("That is not a callsign"), std::string::npos);
  EXPECT_NE(out.str().find("Not a choice: X"), std::string::npos);
  EXPECT_NE(configurationText(a).find("TNC Type=7\n"), std::string::npos);
  EXPECT_EQ(configurationText(a).find("Latitude="), std::string::npos) << "no position, no keys";
  // The station's place, for the ground-station controller's passes.
  a.position = "52.2,-1.5,120";
  EXPECT_NE(configurationText(a).find("[Station]\nCallsign=G0ABC-2\nLatitude=52.2\nLongitude=-1.5\nHeight=120\n"),
            std::string::npos);
  a.position = "-33.9,151.2";
  EXPECT_NE(configurationText(a).find("Latitude=-33.9\nLongitude=151.2\n\n"), std::string::npos);

  // Defaults on empty answers; input that ends early is an answer missing.
  InitAnswers b;
  std::istringstream defaults("N0CALL\n\n\n\n");
  ASSERT_TRUE(askAnswers(defaults, out, b));
  EXPECT_EQ(b.port, "tcp:localhost:8001");
  EXPECT_EQ(b.satellites.at(0).name, "PACSIM");
  EXPECT_EQ(b.dataFolder, defaultDataFolder().string());
  InitAnswers c;
  std::istringstream ends("N0CALL\n");
  EXPECT_FALSE(askAnswers(ends, out, c));
  EXPECT_EQ(missingAnswers(c), "--port, --satellite");
}

}  // namespace
}  // namespace corvan::engine::test
