// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/air_name.h>
#include <corvan/shared/message_path.h>

#include <gtest/gtest.h>

namespace corvan::shared {
namespace {

using V = AirNameVerdict;

TEST(AirName, VerdictAndLandingName) {
  struct Case {
    std::string name;
    V verdict;
    std::string landing;  // for file number 1A2
  };
  // A stem made only of hex digits reads as a file number, so cafe.jpg is OtherNumber, as CAFE is
  // not 1A2. The literal with \x01 is split in two because a hex escape would otherwise take in
  // the B that follows.
  const Case cases[] = {
      {"PIC1.GIF", V::Plain, "PIC1.GIF"},
      {"BUL123  .TXT", V::Plain, "BUL123  .TXT"},
      {"1A2.GIF", V::Plain, "1A2.GIF"},  // the file's own number
      {"", V::Empty, "1A2"},
      {"../../x", V::NotPlain, "1A2"},
      {"a/b.txt", V::NotPlain, "1A2.TXT"},
      {"C:\\X.TXT", V::NotPlain, "1A2.TXT"},
      {"..", V::NotPlain, "1A2"},
      {".bashrc", V::NotPlain, "1A2.BASHRC"},
      {"-rf", V::NotPlain, "1A2"},
      {"A~B.TXT", V::NotPlain, "1A2.TXT"},
      {std::string("A\x01" "B.TXT"), V::NotPlain, "1A2.TXT"},
      {std::string("A\x7f"), V::NotPlain, "1A2"},
      {std::string(300, 'A'), V::TooLong, "1A2"},
      {"TAVO.INF", V::SuiteName, "1A2"},
      {"tavo.dhl", V::SuiteName, "1A2"},
      {"TAVO0003.PFH", V::SuiteName, "1A2"},
      {"CABINET.EQN", V::SuiteName, "1A2"},
      {"CORVAN.INI", V::SuiteName, "1A2"},
      {"corvan.kep", V::SuiteName, "1A2"},
      {"n0demo07.out", V::SuiteName, "1A2"},
      {"N0CALL07.PUL", V::SuiteName, "1A2"},
      {"X.UL", V::SuiteName, "1A2"},
      {"X.ULX", V::SuiteName, "1A2"},
      {"X.ACT", V::SuiteName, "1A2"},
      {"X.HOL", V::SuiteName, "1A2"},
      {"X.DL", V::SuiteName, "1A2"},
      {"X.DL1", V::SuiteName, "1A2"},
      {"26123112.KSS", V::SuiteName, "1A2"},
      {"TAVO-UL.LOG", V::SuiteName, "1A2"},
      {"X.MSG", V::SuiteName, "1A2"},
      {"X.IN", V::SuiteName, "1A2"},
      {"PHOTO.OUT.GIF", V::SuiteName, "1A2.GIF"},  // any extension counts
      {"PKZIP", V::SuiteName, "1A2"},
      {"pkzip.pif", V::SuiteName, "1A2.PIF"},
      {"LHA.EXE", V::SuiteName, "1A2.EXE"},
      {"POSTIE", V::SuiteName, "1A2"},
      {"QUILL.EXE", V::SuiteName, "1A2.EXE"},
      {"USERLIST.TXT", V::SuiteName, "1A2.TXT"},
      {"LHASA.JPG", V::Plain, "LHASA.JPG"},  // a program's name only as a whole stem
      {"1A3.GIF", V::OtherNumber, "1A2.GIF"},
      {"cafe.jpg", V::OtherNumber, "1A2.JPG"},
      {"PIC.TOOLONGEXT", V::Plain, "PIC.TOOLONGEXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkAirName(c.name, 0x1A2), c.verdict);
    const LandingName l = landingName(0x1A2, c.name);
    EXPECT_EQ(l.name, c.landing);
    EXPECT_EQ(l.renamed(), c.verdict != V::Plain);
    // Whatever came in, the name that lands passes the rule itself.
    EXPECT_EQ(checkAirName(l.name, 0x1A2), V::Plain) << l.name;
    // A reason is given exactly when the name was not Plain.
    EXPECT_EQ(airNameReason(l.verdict, c.name).empty(), c.verdict == V::Plain);
  }
  // landingName keeps this name whole since it is Plain; only when a name has to be derived is the
  // ten-letter extension left out.
  EXPECT_EQ(derivedName(0x1A2, "PIC.TOOLONGEXT"), "1A2");
}

// The name is quoted as received except for control bytes, each shown as a question mark. The
// escape byte goes while the harmless [31m stays, so a terminal does not act on it.
TEST(AirName, TheOperatorSeesWhyWithoutItsControlBytes) {
  EXPECT_EQ(airNameReason(V::SuiteName, "TAVO.INF"), "the name \"TAVO.INF\" is one of the station's own");
  EXPECT_EQ(airNameReason(V::NotPlain, std::string("A\x1b[31m")), "the name \"A?[31m\" is not a plain file name");
}

// MSG and IN names count as filed here although checkAirName gives SuiteName for them. A number of
// 0 matches any file's number, so 1A3.MSG passes with 0 but not with 1A2; it does not lift the ban
// on the station's own names, as PKZIP shows.
TEST(AirName, NamesTheFilingGivesAreTheOnlyOnesADeleteTakes) {
  struct Case {
    const char* leaf;
    std::uint32_t number;
    bool filed;
  };
  const Case cases[] = {
      {"1A2.MSG", 0x1A2, true},  {"1a2.msg", 0x1A2, true},      {"1A3.MSG", 0x1A2, false},
      {"1A3.MSG", 0, true},      {"BUL123.IN", 0x1A2, true},    {"1A2.IN", 0x1A2, true},
      {"PIC1.GIF", 0x1A2, true}, {"1A2.GIF", 0x1A2, true},      {"1A2.GIF", 0, true},
      {"TAVO.INF", 0x1A2, false}, {"TAVO.IN", 0x1A2, false},    {"N0CALL07.OUT", 0, false},
      {"PKZIP", 0, false},       {"CORVAN.INI", 0x1A2, false},  {"X.DL", 0x1A2, false},
      {".bashrc", 0, false},     {"1A2.MSG.OUT", 0x1A2, false},
  };
  // The number in a failure message is decimal: 0x1A2 shows as 418.
  for (const auto& c : cases) EXPECT_EQ(isFiledName(c.leaf, c.number), c.filed) << c.leaf << " " << c.number;
}

}  // namespace
}  // namespace corvan::shared
