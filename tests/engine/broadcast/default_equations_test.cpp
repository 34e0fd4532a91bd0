// SPDX-License-Identifier: GPL-3.0-or-later
// The equations a new station starts with: what they ask for, the shipped
// sample kept the same text, and an operator's own file left alone.
#include <gtest/gtest.h>

#include <corvan/shared/dir_entry_block.h>

#include "config/default_equations.h"
#include "config/equations.h"
#include "reception_fixture.h"

namespace corvan::engine::test {
namespace {

// The first section whose body holds, as the directory handling tries them.
std::optional<EquationName> firstMatch(const EquationSet& set, const shared::DirEntryBlock& e) {
  // The order decides the result when several bodies hold. Never comes last, so it is returned
  // just for entries that no other section wants.
  for (EquationName n : {EquationName::Priority, EquationName::Auto, EquationName::Auto1, EquationName::Auto2,
                         EquationName::Auto3, EquationName::Never})
    if (shared::EvaluateEquation(set.get(n), shared::engineEquationValues(e))) return n;
  return std::nullopt;
}

// The call is given in lower case with an SSID, yet mail to plain "G4ABC" must match, so the
// template has to use the upper-case call without the SSID.
TEST(DefaultEquations, AskForMailBulletinsAndKepsOfTheStation) {
  const std::string text = defaultEquationText("g4abc-7");
  EquationSet set;
  std::vector<std::string> problems;
  // The reader reports through this callback, and any colour but black counts as a complaint about
  // the text.
  readEquationText(text, set, [&](Colour c, std::string_view line) {
    if (c != kBlack) problems.emplace_back(line);
  });
  // problems.front() is evaluated just when the check fails, and then the list has an entry.
  EXPECT_TRUE(problems.empty()) << problems.front();
  struct Case {
    const char* what;
    std::string destination, title;
    std::uint32_t size;
    std::uint8_t type;
    std::optional<EquationName> section;
  };
  const Case cases[] = {
      {"mail to the plain call", "G4ABC", "hello", 3000, 0, EquationName::Priority},
      {"keps", "KEPS", "elements", 9000, 8, EquationName::Priority},
      {"bulletin to ALL", "ALL", "net tonight", 2000, 0, EquationName::Auto},
      {"big bulletin to ALL", "ALL", "news", 9000, 2, std::nullopt},
      {"about the satellites", "QST", "AMSAT news", 50000, 2, EquationName::Auto1},
      {"mail to another station", "G4XYZ", "hello", 3000, 2, std::nullopt},
      {"a huge file", "G4XYZ", "picture", 300000, 15, EquationName::Never},
  };
  // All entries share one source, so destination, title, size and type alone choose the section.
  for (const Case& c : cases) {
    shared::DirEntryBlock e;
    e.source = "W1AW";
    e.destination = c.destination;
    e.title = c.title;
    e.fileSize = c.size;
    e.fileType = c.type;
    EXPECT_EQ(firstMatch(set, e), c.section) << c.what;
  }
}

// The sample shipped for other callsigns is the same text: one cannot drift
// from the other unnoticed.
TEST(DefaultEquations, ShippedSampleIsTheTemplateForThePlaceholderCall) {
  // Two parent_path() steps lead from the data folder to the one holding resources. The macro must
  // not end in a slash, as the first step would then remove nothing more than that.
  const auto path = std::filesystem::path(CORVAN_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "TAVO.EQN";
  const Bytes bytes = readFile(path);
  // The comparison is byte for byte, so a changed line ending or a missing last newline fails as
  // well.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), defaultEquationText("N0CALL")) << path;
}

TEST(DefaultEquations, AnExistingFileIsKeptAndABadCallWritesNothing) {
  ScratchDir dir;
  EXPECT_EQ(writeDefaultEquations(dir.root(), "N0CALL"), EquationFileWrite::Written);
  EXPECT_EQ(ScratchDir::read(dir.root() / "TAVO.EQN"), defaultEquationText("N0CALL"));
  // Just the lower-case name is left, to show that an operator's file is found whatever its case.
  // The later check that TAVO.EQN does not exist needs a file system that tells the two names
  // apart.
  std::filesystem::remove(dir.root() / "TAVO.EQN");
  ScratchDir::write(dir.root() / "tavo.eqn", "[AUTO] { FILETYPE = 3 }");
  EXPECT_EQ(writeDefaultEquations(dir.root(), "G4ABC"), EquationFileWrite::KeptExisting);
  EXPECT_EQ(ScratchDir::read(dir.root() / "tavo.eqn"), "[AUTO] { FILETYPE = 3 }");
  EXPECT_FALSE(std::filesystem::exists(dir.root() / "TAVO.EQN"));
  // A fresh folder, so that Failed comes from the call itself and not from a file already there.
  // Braces enclose a section's body in the equation text, so such a call could not be put in as it
  // stands.
  ScratchDir other;
  EXPECT_EQ(writeDefaultEquations(other.root(), "\"{}-1"), EquationFileWrite::Failed);
  EXPECT_FALSE(std::filesystem::exists(other.root() / "TAVO.EQN"));
}

}  // namespace
}  // namespace corvan::engine::test
