// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/start_args.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/session.h"

namespace corvan::display {
namespace {

TEST(LecternArgs, BrowserViewLineFillsEveryField) {
  const StartArgs a = parseStartArgs(
      "F~/sat/msg/1A2B.MSG\nS~AO-16\nN~6699\nD~G4KLX\nA~W1AW\nT~Hello there\nK~QSL CARD\n");
  EXPECT_EQ(a.path, "/sat/msg/1A2B.MSG");
  EXPECT_EQ(a.satellite, "AO-16");
  EXPECT_EQ(a.fileNumber, 6699u);
  EXPECT_EQ(a.destination, "G4KLX");
  EXPECT_EQ(a.source, "W1AW");
  EXPECT_EQ(a.title, "Hello there");
  EXPECT_EQ(a.keywords, "QSL CARD");
  EXPECT_EQ(windowTitle(a), "Lectern [AO-16:1A2B]");
  EXPECT_EQ(printJobName(a), "Lectern [AO-16:6699]");
}

TEST(LecternArgs, MissingKeysLeaveFieldsEmpty) {
  for (const char* line : {"", "\n\n", "S~UO-22", "garbage without keys"}) {
    SCOPED_TRACE(line);
    const StartArgs a = parseStartArgs(line);
    EXPECT_EQ(a.path, "");
    EXPECT_EQ(a.source, "");
    EXPECT_EQ(a.destination, "");
    EXPECT_EQ(a.fileNumber, 0u);
  }
  EXPECT_EQ(parseStartArgs("S~UO-22").satellite, "UO-22");
}

TEST(LecternArgs, ValuesAreCutToTheirFields) {
  const std::string longPath(150, 'p'), longSat(20, 's'), longText(250, 't');
  const StartArgs a = parseStartArgs("F~" + longPath + "\nS~" + longSat + "\nD~" + longText + "\nA~" + longText +
                                     "\nT~" + longText + "\nK~" + longText);
  EXPECT_EQ(a.path.size(), 120u);
  EXPECT_EQ(a.satellite.size(), 12u);
  EXPECT_EQ(a.destination.size(), 200u);
  EXPECT_EQ(a.source.size(), 200u);
  EXPECT_EQ(a.title.size(), 200u);
  EXPECT_EQ(a.keywords.size(), 200u);  // the last value runs to the end of the text
}

TEST(LecternArgs, FileNumberIsReadAsDecimal) {
  const struct {
    const char* line;
    std::uint32_t number;
  } cases[] = {
      {"N~0\n", 0},          {"N~6699\n", 6699},        {"N~ 42\n", 42},  {"N~+7", 7},
      {"N~12abc\n", 12},     {"N~abc\n", 0},            {"N~-5\n", 0},    {"N~4294967295\n", 0xFFFFFFFFu},
      {"N~99999999999\n", 0xFFFFFFFFu}, {"N~\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parseStartArgs(c.line).fileNumber, c.number);
  }
}

// A key counts only where a line starts: DOS short names and titles that hold
// the two characters of another key must not fill that key.
TEST(LecternArgs, KeyLettersInsideValuesAreNotKeys) {
  const StartArgs a = parseStartArgs("F~C:\\PROGRA~1\\MSG\\1.MSG\nS~AO-16\nT~read D~ and K~ first\n");
  EXPECT_EQ(a.path, "C:\\PROGRA~1\\MSG\\1.MSG");
  EXPECT_EQ(a.source, "");       // "A~1..." inside the path
  EXPECT_EQ(a.destination, "");  // "D~ and..." inside the title
  EXPECT_EQ(a.keywords, "");
  EXPECT_EQ(a.title, "read D~ and K~ first");
}

TEST(LecternArgs, ReplyLineCarriesSourceSatelliteTitleAndPath) {
  StartArgs a = parseStartArgs("F~/m/1.MSG\nS~AO-16\nN~1\nD~G4KLX\nA~W1AW\nT~Hi\nK~\n");
  EXPECT_EQ(replyCommandLine(a), "QUILL.EXE D~W1AW\nS~AO-16\nT~Hi\nF~/m/1.MSG");
  a = parseStartArgs("F~/m/1.MSG\nS~AO-16\nT~Hi\n");
  EXPECT_EQ(replyCommandLine(a), "QUILL.EXE D~\nS~AO-16\nT~Hi\nF~/m/1.MSG");
  // A relative path (a hand start in the message folder) reaches the
  // composer from the root.
  a = parseStartArgs("F~msg\\1.MSG\nS~AO-16\nT~Hi\n");
  EXPECT_EQ(replyCommandLine(a),
            "QUILL.EXE D~\nS~AO-16\nT~Hi\nF~" + (std::filesystem::current_path() / "msg" / "1.MSG").string());
}

}  // namespace
}  // namespace corvan::display
