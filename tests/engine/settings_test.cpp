// SPDX-License-Identifier: GPL-3.0-or-later
// CORVAN.INI as the engine reads it: defaults, override keys, the section
// searches and the event sounds.
#include <corvan/platform/profile.h>

#include "config/settings.h"
#include "config/sound.h"
#include "engine_fixture.h"

namespace corvan::engine::test {
namespace {

// Writes short INI texts into a scratch folder and checks what the settings readers make of them.
// Tests that need only values go through read(), which fills a bare EngineSettings for a 1024 by
// 768 screen without any engine. The section searches work on a Profile alone. Where the effect
// shows at the host, as message boxes, menu checks or sounds, a test calls makeEngine first and
// then the loading function. The helpers write the same dir.ini(), so a later call replaces the
// earlier configuration.
class SettingsTest : public EngineTest {
 protected:
  // Hands back the settings whether or not the satellite's section was there, so a test can look
  // at the defaults after a failed read; pass found to learn which it was.
  EngineSettings read(const std::string& ini, int satellite = 1, bool* found = nullptr) {
    ScratchDir::write(dir.ini(), ini);
    EngineSettings s;
    bool ok = readSatelliteSettings(platform::Profile(dir.ini()), satellite, s, 1024, 768);
    if (found) *found = ok;
    return s;
  }
  platform::Profile profile(const std::string& ini) {
    ScratchDir::write(dir.ini(), ini);
    return platform::Profile(dir.ini());
  }
};

TEST_F(SettingsTest, DefaultsOfAnEmptyFile) {
  // Starts as true, so the expectation below holds only if the reader really reported a missing
  // section.
  bool found = true;
  const EngineSettings s = read("", 1, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(s.satelliteDirectory, ".");
  EXPECT_EQ(s.comms.port, 1);
  EXPECT_EQ(s.comms.speed, 9600);
  EXPECT_EQ(s.comms.txBuffer, 2048);
  EXPECT_EQ(s.comms.rxBuffer, 8192);
  EXPECT_EQ(s.comms.retries, 7);
  EXPECT_EQ(s.comms.maxFrame, 3);
  EXPECT_EQ(s.comms.retryTime, 4000);
  EXPECT_EQ(s.comms.txDelay, 180);
  EXPECT_EQ(s.comms.txTail, 30);
  EXPECT_EQ(s.comms.ftlChunk, 243);
  EXPECT_TRUE(s.comms.testSmack);
  EXPECT_EQ(s.comms.tncType, 1);
  EXPECT_EQ(s.soundType, 1);
  EXPECT_EQ(s.defaultUplink, 1);
  EXPECT_EQ(s.uploadXLeft, 10);
  EXPECT_EQ(s.uploadYTop, 57);
  EXPECT_EQ(s.aosDelay, 5);
  // A whole day: 24 * 60 * 60 seconds. The keys themselves are in minutes, so this equals a
  // setting of 1440.
  EXPECT_EQ(s.autoSaveSeconds, 86400u);
  EXPECT_EQ(s.inactivitySeconds, 86400u);
  EXPECT_TRUE(s.quitCheck);
  EXPECT_TRUE(s.autoFill);
  EXPECT_EQ(s.autoFillType, 4);
  EXPECT_EQ(s.eoqAction, 3);
  EXPECT_TRUE(s.uploading);
  EXPECT_EQ(s.switching, 2);
  EXPECT_EQ(s.processThreshold, 1500);
  EXPECT_TRUE(s.printHex);
  EXPECT_TRUE(s.maximiseUpload);
  EXPECT_TRUE(s.grabAll);
  EXPECT_TRUE(s.runPostie);
  EXPECT_FALSE(s.ackReceipt);
  EXPECT_FALSE(s.printHeaders);
  EXPECT_FALSE(s.logKiss);
}

TEST_F(SettingsTest, OverrideKeysSatelliteThenTavoThenBuiltIn) {
  struct Case {
    const char* tavo;
    const char* satellite;
    // The built-in delay is 5. With 7 in [TAVO] and 9 in the satellite's section the result is 9;
    // without the satellite's key it is 7.
    int expected;
  } cases[] = {{"", "", 5}, {"AOS Delay=7\n", "", 7}, {"AOS Delay=7\n", "AOS Delay=9\n", 9}, {"", "AOS Delay=2\n", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tavo) + "|" + c.satellite);
    const auto s = read(baseIni("", c.satellite, std::string("[TAVO]\n") + c.tavo));
    EXPECT_EQ(s.aosDelay, c.expected);
  }
  // Booleans and the minute keys follow the same rule.
  const auto s = read(baseIni("", "Grab All=0\nAuto Save=10\n", "[TAVO]\nGrab All=1\nInactivity=3\nAuto Quit CB=1\n"));
  // Both the built-in value and [TAVO] say true here, so false can only come from the satellite's
  // section.
  EXPECT_FALSE(s.grabAll);
  // Minutes become seconds: 10 * 60 from the satellite's section, and 3 * 60 from [TAVO] on the
  // next line.
  EXPECT_EQ(s.autoSaveSeconds, 600u);
  EXPECT_EQ(s.inactivitySeconds, 180u);
  EXPECT_TRUE(s.autoQuitCb);
}

TEST_F(SettingsTest, CommsSectionByNameHighestNumberWins) {
  const std::string ini =
      "[General]\nSatellites=1\nComms Settings=3\n[Satellite 1]\nName=SAT\nComms Setting=Radio\n"
      "[Comms 1]\nName=Radio\nPort=1\n[Comms 2]\nName=Radio\nPort=2\nPacLength=100\n[Comms 3]\nName=radio\nPort=3\n";
  // Sections 1 and 2 both match and the later one wins. Section 3 is passed over because the
  // comparison minds upper and lower case.
  EXPECT_EQ(FindCommsSection(profile(ini), "Radio"), 2);
  EXPECT_EQ(FindCommsSection(profile(ini), "radio"), 3);
  // The whole name must match; a beginning is not enough, and -1 means none was found.
  EXPECT_EQ(FindCommsSection(profile(ini), "Rad"), -1);
  const auto s = read(ini);
  EXPECT_EQ(s.comms.port, 2);
  // Taken from PacLength=100 in section 2: the chunk is two bytes smaller than the packet length.
  EXPECT_EQ(s.comms.ftlChunk, 98);
}

TEST_F(SettingsTest, MissingCommsSectionShowsTheBoxAndUsesTheFirst) {
  // The engine is needed for its host, which records the box. The file is then replaced before the
  // load, and the load must see the new text.
  makeEngine(baseIni("Port=4\n", "Comms Setting=Nowhere\n"));
  // The satellite's own "Comms Setting" comes first in the section.
  ScratchDir::write(dir.ini(),
                    "[General]\nSatellites=1\nComms Settings=1\n[Satellite 1]\nName=SAT\nComms Setting=Nowhere\n"
                    "[Comms 1]\nName=Radio\nPort=4\n");
  LoadSatelliteSettings(*engine, 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].first, "TAVO Error");
  EXPECT_EQ(host.boxes[0].second,
            "TAVO can't find the communications settings for this satellite.  The will cause the com port to be "
            "setup incorrectly.  Check your communication setting for this satellite!!!");
  // The built-in port is 1, so 4 shows that the values came from [Comms 1] in spite of the error.
  EXPECT_EQ(engine->settings.comms.port, 4);
}

TEST_F(SettingsTest, LoadingRechecksTheLogMenuItems) {
  makeEngine(baseIni("", "Log KISS=1\n"));
  LoadSatelliteSettings(*engine, 1);
  // The whole list is compared, so the item that is off must be unchecked explicitly, and one call
  // more or a different order fails.
  EXPECT_EQ(host.checks, (std::vector<std::pair<int, bool>>{{104, true}, {105, false}}));
}

// A stored name matches when the given text begins with it, so "ABC" finds "AB" but "A" does not.
// Only nine characters of the stored name count: LONGNAME12 is found by "LONGNAME1". The nameless
// section 3 ends the search, which is why "ZZ" in section 4 is not reached.
TEST_F(SettingsTest, SatelliteByNameMatchesTheStoredNameAsPrefix) {
  const std::string ini =
      "[General]\nSatellites=4\n[Satellite 1]\nName=AB\n[Satellite 2]\nName=LONGNAME12\n"
      "[Satellite 3]\n[Satellite 4]\nName=ZZ\n";
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"AB", 1}, {"ABC", 1}, {"A", -1}, {"LONGNAME1", 2}, {"LONGNAME12", 2}, {"LONGNAME", -1}, {"ZZ", -1}, {"", -1}};
  const auto p = profile(ini);
  for (const auto& c : cases) EXPECT_EQ(FindSatelliteByName(p, c.text), c.n) << c.text;
}

// The part from the dash on is dropped on both sides and the rest must be equal: "XY1-12" finds
// XY1-11, "AB2-5" finds AB2, "XY" finds nothing. The empty callsign of section 3 must not catch an
// unknown station.
TEST_F(SettingsTest, SatelliteByCallsignCutsTheSsid) {
  const std::string ini =
      "[General]\nSatellites=3\n[Satellite 1]\nBdcst Callsign=XY1-11\n[Satellite 2]\nBdcst Callsign=AB2\n"
      "[Satellite 3]\nBdcst Callsign=\n";
  struct Case {
    const char* heard;
    int n;
  } cases[] = {{"XY1", 1}, {"XY1-11", 1}, {"XY1-12", 1}, {"XY", -1}, {"AB2-5", 2}, {"N0CALL", -1}};
  const auto p = profile(ini);
  for (const auto& c : cases) EXPECT_EQ(FindSatelliteByCallsign(p, c.heard), c.n) << c.heard;
}

TEST_F(SettingsTest, GatewayListGetsSatgatAndAnEmptyListTurnsItOff) {
  auto s = read(baseIni("", "Gateway=1\nGateway Callsigns=W1AW K1ABC\n"));
  EXPECT_TRUE(s.gateway);
  EXPECT_EQ(s.gatewayCallsigns, "W1AW K1ABC SATGAT");
  s = read(baseIni("", "Gateway=1\n"));
  EXPECT_FALSE(s.gateway);
  // Without the switch the list stays empty; not even SATGAT is added.
  s = read(baseIni("", "Gateway Callsigns=W1AW\n"));
  EXPECT_FALSE(s.gateway);
  EXPECT_EQ(s.gatewayCallsigns, "");
}

// At least 20 pixels must stay on the screen: 1024 - 20 = 1004 and 768 - 20 = 748 are the last
// good positions. One bad coordinate resets both, and to kUseDefault, not to the 10 and 57 of
// unset keys.
TEST_F(SettingsTest, UploadWindowOffScreenFallsBackToDefault) {
  struct Case {
    const char* keys;
    bool fallsBack;
  } cases[] = {{"Upload xLeft=100\nUpload yTop=100\n", false},
               {"Upload xLeft=-1\n", true},
               {"Upload yTop=-5\n", true},
               {"Upload xLeft=1005\n", true},
               {"Upload xLeft=1004\nUpload yTop=748\n", false},
               {"Upload yTop=749\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto s = read(baseIni("", "", std::string("[TAVO]\n") + c.keys));
    EXPECT_EQ(s.uploadXLeft == kUseDefault && s.uploadYTop == kUseDefault, c.fallsBack);
  }
}

// The event's own switch is looked at as well as the type: type 2 beeps, type 3 plays the event's
// WAV, and types 1 and 7 stay silent. Error Sound=1 does nothing for a new download.
TEST_F(SettingsTest, EventSoundsBySwitchAndType) {
  struct Case {
    const char* general;
    int kind;
    int beeps;
    const char* wave;
  } cases[] = {
      {"Error Sound=0\nSound Type=2\n", kSoundError, 0, nullptr},
      {"Error Sound=1\nSound Type=2\n", kSoundError, 1, nullptr},
      {"Error Sound=1\nSound Type=1\n", kSoundError, 0, nullptr},
      {"Error Sound=1\nSound Type=3\nError WAV=err.wav\n", kSoundError, 0, "err.wav"},
      {"New DL Sound=1\nSound Type=3\nNew DL WAV=new.wav\n", kSoundNewDownload, 0, "new.wav"},
      {"Error Sound=1\nSound Type=3\n", kSoundNewDownload, 0, nullptr},
      {"New DL Sound=1\nSound Type=7\n", kSoundNewDownload, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.general);
    // The host outlives the engines made in this loop, so its records are emptied for each case.
    host.beeps = 0;
    host.waves.clear();
    makeEngine(baseIni("", "", "", c.general));
    loadGeneralSettings(engine->ini, engine->settings);
    PlayEventSound(*engine, c.kind);
    EXPECT_EQ(host.beeps, c.beeps);
    EXPECT_EQ(host.waves, c.wave ? std::vector<std::string>{c.wave} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace corvan::engine::test
