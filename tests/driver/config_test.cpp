// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/config.h>

#include <gtest/gtest.h>

#include "kestrel_home.h"

namespace corvan::kestrel {
namespace {

using test::KestrelHome;

// Checks how the driver's settings travel between the ini file and a Config. The hex parser is
// tried on its own; the other tests use a scratch ini, absent in one of them, load it through
// platform::Profile and compare fields or whole structs. The write test goes both ways: it loads,
// changes the Config, stores it with writeSetup and writeCalibration, then searches the text and
// loads it again.
TEST(KestrelConfigHexTest, DigitByDigit) {
  struct Case {
    const char* text;
    std::uint16_t expected;
  };
  // Empty text gives the fallback passed as second argument, but text that starts with no hex
  // digit gives 0. Parsing stops at the first other character, so "1 2" is 1. Of five digits the
  // low 16 bits remain: 12345 becomes 0x2345.
  const Case cases[] = {
      {"", 0x3E0},      {"3E0", 0x3E0},  {"3e0", 0x3E0},   {"02F8", 0x2F8},
      {"2F8h", 0x2F8},  {"1 2", 0x1},    {"xyz", 0x0},     {"12345", 0x2345},
      {"FFFF", 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHex(c.text, 0x3E0), c.expected) << '"' << c.text << '"';
}

class KestrelConfigTest : public KestrelHome {};

TEST_F(KestrelConfigTest, DefaultsWithoutFile) {
  Config c = loadConfig(platform::Profile(ini()));
  EXPECT_EQ(c, Config{});
  // The comparison with Config{} would still pass if a default changed, so the values themselves
  // are pinned here.
  EXPECT_EQ(c.base, 0x3E0);
  EXPECT_EQ(c.calibration.azimDegLf, 180);
  EXPECT_EQ(c.calibration.azimDecRt, 255);
  EXPECT_EQ(c.calibration.azimDeadBandDec, 3);
  EXPECT_EQ(c.calibration.elevDeadBandDec, 2);
  EXPECT_EQ(c.calibration.parkTime, 30);
  EXPECT_EQ(c.calibration.parkAzim, 270);
  EXPECT_EQ(c.ports[1].baud, 4800);
  EXPECT_EQ(c.ports[1].stopCode, 3);
  EXPECT_EQ(c.slots[3].name, "None");
  EXPECT_EQ(c.card, CardBackend::Auto);
}

TEST_F(KestrelConfigTest, ReadsEveryKey) {
  writeIni(
      "[ZIZ Setup]\n"
      "Port=\n"
      "AzimSkew=-5\nElevSkew=2\n"
      "AzimDegLf=181\nAzimDecLf=3\nAzimDegRt=180\nAzimDecRt=252\nAzimDeadBandDec=4\n"
      "ElevDegDn=-2\nElevDecDn=5\nElevDegUp=90\nElevDecUp=250\nElevDeadBandDec=1\n"
      "ParkTime=100\nParkAzim=0\nParkElev=10\n"
      "Radio1=IC-Test\nRadio1Port=1\nRadio1Bands=0102\n"
      "Radio2=A radio type name longer than twenty-nine chars\n"
      "Card=emulated\n"
      "[port b]\nBaud=9600\nParity=3\nDataBits=7\nStopCode=1\n"
      "[Emulated Card]\nAzimSpeed=40\nElevStart=12\n");
  Config c = loadConfig(platform::Profile(ini()));
  EXPECT_EQ(c.base, 0x3E0);  // an empty value gives the default
  EXPECT_EQ(c.azimSkew, -5);
  EXPECT_EQ(c.elevSkew, 2);
  Calibration k{181, 3, 180, 252, 4, -2, 5, 90, 250, 1, 100, 0, 10};
  EXPECT_EQ(c.calibration, k);
  EXPECT_EQ(c.slots[0], (RadioSlot{"IC-Test", 1, 0x0102}));
  EXPECT_EQ(c.slots[1].name, "A radio type name longer than");  // 29 characters kept
  EXPECT_TRUE(c.slots[2].empty());
  // The ini has no section for port A, so it keeps its defaults, while the lower-case [port b]
  // header is accepted for port B.
  EXPECT_EQ(c.ports[0], PortSettings{});
  EXPECT_EQ(c.ports[1], (PortSettings{9600, 3, 7, 1}));
  EXPECT_EQ(c.card, CardBackend::Emulated);
  EXPECT_EQ(c.emulator.azimSpeed, 40);
  EXPECT_EQ(c.emulator.elevStart, 12);
}

TEST_F(KestrelConfigTest, WritesInTheStoredForms) {
  writeIni("; kept comment\n[ZIZ Setup]\nAzimDegLf=170\n");
  platform::Profile p(ini());
  Config c = loadConfig(p);
  c.base = 0x2A0;
  c.azimSkew = -7;
  c.slots[0] = RadioSlot{"IC-Test", 1, 0x0102};
  c.slots[1] = RadioSlot{"None", 1, 0x0303};  // an empty slot is stored as port 0, mask 0
  c.ports[0].stopCode = 2;
  c.calibration.parkTime = 45;
  ASSERT_TRUE(writeSetup(p, c));
  ASSERT_TRUE(writeCalibration(p, c.calibration));

  std::string text = readIni();
  // This is a plain substring search over the whole file: it proves that the text is present, not
  // which section holds it.
  for (const char* line : {"; kept comment", "Port=02A0", "AzimSkew=-7", "Radio1=IC-Test",
                           "Radio1Port=1", "Radio1Bands=0102", "Radio2=None", "Radio2Port=0",
                           "Radio2Bands=0000", "StopCode=2", "ParkTime=45", "AzimDegLf=170"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  Config back = loadConfig(p);
  // The reloaded slot has the stored form, port 0 and mask 0, so the expected Config must be
  // changed to match before the comparison.
  c.slots[1] = RadioSlot{"None", 0, 0};
  EXPECT_EQ(back, c);
}

TEST_F(KestrelConfigTest, RadioTypesForTheSetup) {
  writeIni("[Radios]\nNumberOfRadios=3\nType1=IC-821\nType3=FT-736\n");
  auto types = radioTypes(platform::Profile(ini()));
  // NumberOfRadios sets the length of the list. The missing Type2 becomes "Error" and is not
  // skipped, so Type3 keeps its index.
  EXPECT_EQ(types, (std::vector<std::string>{"IC-821", "Error", "FT-736"}));
}

}  // namespace
}  // namespace corvan::kestrel
