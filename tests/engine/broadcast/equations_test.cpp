// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <corvan/shared/dir_entry_block.h>

#include "config/equations.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

// Checks how selection equations are read from text, which of the two TAVO.EQN files is used, and
// what the equations then say about sample directory entries. The reader tests pass text through
// readText(), which keeps the resulting set together with the messages in the order they came. The
// file tests write TAVO.EQN into the fixture's directories, call LoadEquations() and evaluate
// through the engine, with FreeEquations() before the next load. The shipped default file goes
// through the same reader at the end.
struct Read {
  EquationSet set;
  std::vector<LogLine> log;
};
Read readText(std::string_view text) {
  Read r;
  readEquationText(text, r.set, [&](Colour c, std::string_view t) { r.log.push_back({c, std::string(t)}); });
  return r;
}
std::vector<std::string> texts(const Read& r) {
  std::vector<std::string> out;
  for (const auto& l : r.log) out.push_back(l.text);
  return out;
}

// Fills in only the fields that the equations here look at. The default size and type are values
// that a test overrides when its equation depends on them.
shared::DirEntryBlock entryWith(std::string source, std::string destination, std::string title,
                                std::uint32_t size = 1000, std::uint8_t type = 0) {
  shared::DirEntryBlock e;
  e.source = std::move(source);
  e.destination = std::move(destination);
  e.title = std::move(title);
  e.fileSize = size;
  e.fileType = type;
  return e;
}

TEST(EquationReader, NamesAndMessages) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> log;
    std::vector<EquationName> defined;
  };
  // Names are matched without regard to case or blanks and may run on, so AUTOMATIC is AUTO, yet
  // AUTO2 must not be taken for AUTO. AUT is too short to be a name. A bad body leaves its
  // equation undefined, and reading goes on with the next section, as it does after a repeated
  // one. A number must not be zero for FILESIZE nor stand in quotes, and the operator needs a
  // blank before it. A second opening bracket drops the section without a message.
  const Case cases[] = {
      {"lower case name", "[auto2]\n{ TITLE = \"x\" }", {"Equation AUTO2 read OK."}, {EquationName::Auto2}},
      {"prefix names", "[AUTOMATIC]{FILESIZE > 10}\n[PRIORITY2] {FILETYPE = 3}",
       {"Equation AUTO read OK.", "Equation PRIORITY read OK."},
       {EquationName::Auto, EquationName::Priority}},
      {"spaces inside the brackets", "[ NEV ER ] { FILETYPE = 1 }", {"Equation NEVER read OK."}, {EquationName::Never}},
      {"unknown name", "[AUT] { FILETYPE = 1 } [AUTO3] { FILETYPE = 2 }",
       {"Unknown equation name found", "Equation AUTO3 read OK."},
       {EquationName::Auto3}},
      {"second section", "[AUTO] { FILETYPE = 1 }\n[AUTO] { FILETYPE = 2 }\n[AUTO1] { FILETYPE = 3 }",
       {"Equation AUTO read OK.", "Equation AUTO defined more than once.", "Equation AUTO1 read OK."},
       {EquationName::Auto, EquationName::Auto1}},
      {"zero file size", "[NEVER] { FILESIZE > 0 }", {"Error while reading equation NEVER"}, {}},
      {"no blank before the operator", "[NEVER] { FILESIZE<100 }", {"Error while reading equation NEVER"}, {}},
      {"quoted number", "[AUTO] { FILETYPE = \"0\" }", {"Error while reading equation AUTO"}, {}},
      {"empty body", "[AUTO] {}", {"Error while reading equation AUTO"}, {}},
      {"end of file in a body", "[AUTO] { FILETYPE = 1 ", {"Error while reading equation AUTO"}, {}},
      {"error then a good one", "[AUTO] { BOGUS = 1 } [AUTO2] { SOURCE = AB1CD }",
       {"Error while reading equation AUTO", "Equation AUTO2 read OK."},
       {EquationName::Auto2}},
      {"second bracket abandons the name", "[AUTO [PRIORITY] { FILETYPE = 1 }", {}, {}},
      {"text outside sections", "Keps first.\n[PRIORITY]\nanything here\n{ FILETYPE = 8 }",
       {"Equation PRIORITY read OK."},
       {EquationName::Priority}},
  };
  for (const Case& c : cases) {
    const Read r = readText(c.text);
    EXPECT_EQ(texts(r), c.log) << c.what;
    // Goes through all the equations, not just the expected ones, so a section stored under the
    // wrong name fails as well.
    for (std::size_t i = 0; i < kEquationCount; ++i) {
      const bool want =
          std::find(c.defined.begin(), c.defined.end(), static_cast<EquationName>(i)) != c.defined.end();
      EXPECT_EQ(r.set.equations[i].has_value(), want) << c.what << " equation " << i;
    }
    // Black is for success alone; any other message has to be red.
    for (const auto& l : r.log) EXPECT_EQ(l.colour, l.text.find("read OK") != std::string::npos ? kBlack : kRed) << c.what;
  }
}

// The log says that a repeat was found but not which body was kept, so the kept equation is
// evaluated. Had the second section replaced the first, AAA would give false and BBB true.
TEST(EquationReader, FirstOfRepeatedSectionsStays) {
  const Read r = readText("[AUTO] { SOURCE = AAA }\n[AUTO] { SOURCE = BBB }");
  const auto values = [](const shared::DirEntryBlock& e) { return shared::engineEquationValues(e); };
  EXPECT_TRUE(shared::EvaluateEquation(r.set.get(EquationName::Auto), values(entryWith("AAA", "ALL", "t"))));
  EXPECT_FALSE(shared::EvaluateEquation(r.set.get(EquationName::Auto), values(entryWith("BBB", "ALL", "t"))));
}

class EquationFileTest : public ReceptionTest {};

TEST_F(EquationFileTest, SatelliteFileFirstThenTheSuiteDefault) {
  engine->settings.corvanDirectory = dir.suite().string();
  writeText(dir.suite() / "TAVO.EQN", "[AUTO] { DESTINATION != \"ALL\" }");

  // The satellite directory holds no equation file yet, so the one in the suite directory is read
  // and the operator is told so.
  LoadEquations(*engine);
  EXPECT_TRUE(sink.logged("Using your default equations"));
  EXPECT_TRUE(sink.logged("Equation AUTO read OK."));
  EXPECT_TRUE(EvaluateEquation(*engine, EquationName::Auto, entryWith("A", "G0ABC", "")));
  EXPECT_FALSE(EvaluateEquation(*engine, EquationName::Auto, entryWith("A", "ALL", "")));
  // PRIORITY is not in the file. An equation that is not defined evaluates to false, and the same
  // must hold for AUTO once the set has been freed.
  EXPECT_FALSE(EvaluateEquation(*engine, EquationName::Priority, entryWith("A", "G0ABC", "")));

  FreeEquations(*engine);
  EXPECT_FALSE(EvaluateEquation(*engine, EquationName::Auto, entryWith("A", "G0ABC", "")));

  sink.clear();
  // Now both files exist. The satellite file replaces the default instead of adding to it, so AUTO
  // is undefined afterwards. The lower-case name must be found too.
  writeText(dir.sat() / "tavo.eqn", "[NEVER] { FILESIZE < 5000 & SOURCE = \"AB1CD\" | FILETYPE = 0 }");
  LoadEquations(*engine);
  EXPECT_FALSE(sink.logged("Using your default equations"));
  EXPECT_FALSE(engine->broadcast.equations.get(EquationName::Auto));
  // (size < 5000 and source AB1CD) or type 0
  EXPECT_TRUE(EvaluateEquation(*engine, EquationName::Never, entryWith("XAB1CDX", "", "", 100, 5)));
  // Shows that & binds before |. Size 9000 fails the first half, yet type 0 alone makes the whole
  // true; grouped the other way, the size would have made it false.
  EXPECT_TRUE(EvaluateEquation(*engine, EquationName::Never, entryWith("Q", "", "", 9000, 0)));
  // The source matches here, but the size is too large and the type is not 0, so neither side of
  // the | holds.
  EXPECT_FALSE(EvaluateEquation(*engine, EquationName::Never, entryWith("AB1CD", "", "", 9000, 5)));
  FreeEquations(*engine);

  std::filesystem::remove(dir.sat() / "tavo.eqn");
  std::filesystem::remove(dir.suite() / "TAVO.EQN");
  sink.clear();
  // With both files gone two red lines are expected: one naming the missing file and one saying
  // that only mail to our own callsign will be requested.
  LoadEquations(*engine);
  ASSERT_TRUE(sink.logged("No Equation file found (TAVO.EQN)"));
  EXPECT_EQ(sink.find("No Equation file found (TAVO.EQN)")->colour, kRed);
  // What that means, said where the operator looks at the start.
  const std::string meaning = "Nothing will be requested but mail to " + engine->settings.callsign +
                              ": no selection equations (TAVO.EQN in the satellite or the Corvan directory)";
  ASSERT_TRUE(sink.logged(meaning));
  EXPECT_EQ(sink.find(meaning)->colour, kRed);
}

TEST_F(EquationFileTest, ShippedDefaultFileReadsCleanly) {
  const auto path = std::filesystem::path(CORVAN_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "TAVO.EQN";
  const Bytes bytes = readFile(path);
  // Stops here and prints the path if the file was not found, since the path is worked out from
  // the test data directory, two levels up.
  ASSERT_FALSE(bytes.empty()) << path;
  const Read r = readText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  for (const auto& l : r.log) EXPECT_NE(l.text.find("read OK."), std::string::npos) << l.text;
  // The loop above passes on an empty log, so at least three equations must really have been read.
  EXPECT_GE(r.log.size(), 3u);
}

}  // namespace
}  // namespace corvan::engine::test
