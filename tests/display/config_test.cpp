// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace corvan::display {
namespace {

namespace fs = std::filesystem;

// Checks how the display's settings are read from and written to CORVAN.INI: the defaults, the
// cutting of long values and the round trip. Each test builds a Profile on a fresh folder, calls
// the readers or writers on it and removes the folder as its last step. Here the file does not
// exist, so the values seen are the defaults.
TEST(LecternConfig, DefaultsWithoutASection) {
  const fs::path dir = test::freshFolder("config-defaults");
  const platform::Profile ini(dir / "CORVAN.INI");
  const TextFont f = readTextFont(ini);
  EXPECT_EQ(f.size, 12);
  EXPECT_EQ(f.type, 400);
  EXPECT_EQ(f.pitch, 1);
  EXPECT_EQ(f.name, "Terminal");
  EXPECT_TRUE(saveHeader(ini));
  const PrintSettings s = readPrintSettings(ini);
  EXPECT_EQ(s.left, "0.0");
  EXPECT_EQ(s.bottom, "0.0");
  EXPECT_EQ(s.headers, 111);
  EXPECT_EQ(s.pageNumbers, 108);
  fs::remove_all(dir);
}

// Section, key and satellite names match whatever their case: "font size" and "ao-16" are found as
// written here.
TEST(LecternConfig, StoredValuesAreReadAndCut) {
  const fs::path dir = test::freshFolder("config-read");
  test::writeFile(dir / "CORVAN.INI",
                  "[lectern]\nfont size=-16\nFont Type=700\nFont Pitch=49\n"
                  "Font Name=A face name much longer than thirty-one characters\nHeader=0\n"
                  "Left Margin=12.345\nHeaders=113\nPage Numbers=107\n"
                  "[Satellite 1]\nName=AO-16\nSatellite Directory=/sat/ao16\n"
                  "[General]\nSatellites=1\n");
  const platform::Profile ini(dir / "CORVAN.INI");
  const TextFont f = readTextFont(ini);
  EXPECT_EQ(f.size, -16);
  EXPECT_EQ(f.type, 700);
  EXPECT_EQ(f.pitch, 49);
  // The long face name is cut to 31 characters instead of being refused.
  EXPECT_EQ(f.name.size(), 31u);
  EXPECT_FALSE(saveHeader(ini));
  const PrintSettings s = readPrintSettings(ini);
  // Cut to four characters, not rounded: "12.345" gives "12.3".
  EXPECT_EQ(s.left, "12.3");
  EXPECT_EQ(s.headers, 113);
  EXPECT_EQ(s.pageNumbers, 107);
  EXPECT_EQ(satelliteDirectory(ini, "ao-16"), "/sat/ao16");
  // A whole Linux path is kept, not its first 79 characters.
  const std::string deep = "/sat/" + std::string(4000, 'd');
  // Written through one Profile and read through a new one, so the result does not rest on what
  // ini read earlier.
  ASSERT_TRUE(platform::Profile(dir / "CORVAN.INI").writeString("Satellite 1", "Satellite Directory", deep));
  EXPECT_EQ(satelliteDirectory(platform::Profile(dir / "CORVAN.INI"), "AO-16"), deep);
  EXPECT_EQ(satelliteDirectory(ini, "UO-22"), "");
  // An empty name gives an empty directory, as an unknown satellite does.
  EXPECT_EQ(satelliteDirectory(ini, ""), "");
  fs::remove_all(dir);
}

TEST(LecternConfig, FontAndPrintSettingsRoundTrip) {
  const fs::path dir = test::freshFolder("config-write");
  platform::Profile ini(dir / "CORVAN.INI");
  ASSERT_TRUE(writeTextFont(ini, TextFont{20, 700, 34, "DejaVu Sans Mono"}));
  PrintSettings s;
  s.left = "1.5";
  s.right = "2.25cm";  // cut to four characters
  s.headers = 0;
  s.pageNumbers = 109;
  ASSERT_TRUE(writePrintSettings(ini, s));
  const std::string text = test::readFile(dir / "CORVAN.INI");
  EXPECT_NE(text.find("Font Size=20"), std::string::npos);
  EXPECT_NE(text.find("Font Pitch=34"), std::string::npos);
  // The line feed in the search proves that nothing follows the four characters kept; without it
  // "2.25cm" would match too.
  EXPECT_NE(text.find("Right Margin=2.25\n"), std::string::npos);
  EXPECT_NE(text.find("Headers=0"), std::string::npos);
  const PrintSettings back = readPrintSettings(ini);
  EXPECT_EQ(back.left, "1.5");
  EXPECT_EQ(back.pageNumbers, 109);
  EXPECT_EQ(readTextFont(ini).name, "DejaVu Sans Mono");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvan::display
