// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/equation.h>
#include <corvan/shared/request_table.h>

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace corvan::shared;

// Checks a small filter language in two dialects, engine and browser. A body such as "FILESIZE <
// 5000 & SOURCE = AB1CD }" is parsed into terms, which are then evaluated against an array of
// values, one for each field. mustParse reports a parse error without ending the test and hands
// back an empty equation, which evaluates to false. engineMatches and browserMatches turn one
// record into the value array, the first through a directory entry block and the second by field
// index. Tables of bodies then cover accepted syntax, error codes and truth values.
Equation mustParse(std::string_view body, const EquationDialect& d) {
  auto p = parseEquationBody(body, d);
  EXPECT_EQ(p.error, EquationError::None) << body;
  EXPECT_TRUE(p.equation) << body;
  return p.equation ? *p.equation : Equation{};
}

// The engine's record: size, source, destination, type, title, keywords.
struct EngineEntry {
  // The defaults let a case name only the fields it is about. The cases use designated
  // initializers, which must follow declaration order, so moving a member here breaks them.
  std::uint32_t size = 1000;
  std::string source = "G0ABC";
  std::string destination = "ALL";
  std::uint8_t type = 0;
  std::string title = "Weekly news";
  std::string keywords = "";
};

// The record goes through a DirEntryBlock and engineEquationValues, so the mapping from block
// fields to value positions is tested together with the evaluation.
bool engineMatches(std::string_view body, const EngineEntry& e) {
  DirEntryBlock b;
  b.fileSize = e.size;
  b.source = e.source;
  b.destination = e.destination;
  b.fileType = e.type;
  b.title = e.title;
  b.keywords = e.keywords;
  auto eq = mustParse(body, engineEquationDialect());
  auto values = engineEquationValues(b);
  return EvaluateEquation(eq, values);
}

TEST(Equation, EngineBodiesThatParse) {
  struct Case {
    const char* body;
    // Only top-level terms are counted. A bracketed group is one term whatever it holds, so
    // "(FILETYPE = 0 | FILETYPE = 2) & DESTINATION != ALL }" has two.
    std::size_t terms;
  } cases[] = {
      {"TITLE = \"x\" }", 1},
      {"FILESIZE < 5000 & SOURCE = \"AB1CD\" | FILETYPE = 0 }", 3},
      {"SOURCE = AB1CD }", 1},
      {"filesize > 10}", 1},  // lower case is folded, '}' ends a value directly
      {"(FILETYPE = 0 | FILETYPE = 2) & DESTINATION != ALL }", 2},
      {"( ( KEYWORDS = A ) ) }", 1},
      {"FILESIZE ! = 10 }", 1},
      {"\n\tTITLE\t=\t\"two words\"\n}", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(mustParse(c.body, engineEquationDialect()).terms.size(), c.terms) << c.body;
}

// White space matters in this dialect: an operator needs a blank before it, and a blank ends a
// word, so "FILE SIZE" is read as the unknown field FILE. "! =" may be split, but "> =" is two
// operators. Numbers must fit 32 bits, so 4294967296 is one too large, and only text fields take
// quotes.
TEST(Equation, EngineBodiesThatFail) {
  struct Case {
    const char* body;
    EquationError error;
  } cases[] = {
      {"}", EquationError::MisplacedEnd},
      {"FILESIZE > 0 }", EquationError::ValueOutOfRange},
      {"FILESIZE<100 }", EquationError::NoSpaceBeforeOperator},
      {"FILETYPE = \"0\" }", EquationError::QuoteNotAllowed},
      {"FILESIZE \"1\" }", EquationError::UnexpectedCharacter},
      {"COLOUR = RED }", EquationError::UnknownField},
      {"FILE SIZE > 10 }", EquationError::UnknownField},
      {"FILESIZE > = 10 }", EquationError::MisplacedOperator},
      {"FILESIZE >< 10 }", EquationError::MisplacedOperator},
      {"FILESIZE > 10 = 5 }", EquationError::MisplacedOperator},
      {"= 10 }", EquationError::MisplacedOperator},
      {"FILESIZE !> 10 }", EquationError::BadNot},
      {"FILESIZE > 10X }", EquationError::BadNumber},
      {"FILESIZE > 4294967296 }", EquationError::BadNumber},
      {"FILESIZE > 10 0 }", EquationError::UnexpectedCharacter},  // the engine ends a word at white space
      {"TITLE = HELLO WORLD }", EquationError::UnexpectedCharacter},
      {"TITLE = \"\" }", EquationError::EmptyQuotedValue},
      {"TITLE = ab\"c\" }", EquationError::QuoteNotAllowed},
      {"TITLE = }", EquationError::MissingValue},
      {"TITLE = A & }", EquationError::MisplacedEnd},
      {"TITLE = A & | TITLE = B }", EquationError::UnexpectedCharacter},
      {"TITLE = A ) }", EquationError::UnmatchedClose},
      {"( TITLE = A }", EquationError::UnclosedOpen},
      {"( ) }", EquationError::MisplacedEnd},
      {"TITLE ( }", EquationError::UnexpectedCharacter},
      {"( TITLE = A ) TITLE }", EquationError::UnexpectedCharacter},
      {"TITLE = A", EquationError::EndOfText},
      {"TITLE = \"open", EquationError::EndOfText},
      {"", EquationError::EndOfText},
  };
  for (const auto& c : cases) {
    // Called directly, because mustParse would itself report the expected error as a failure.
    auto p = parseEquationBody(c.body, engineEquationDialect());
    // An error must leave no partly built equation that a caller could evaluate by mistake.
    EXPECT_FALSE(p.equation) << c.body;
    EXPECT_EQ(p.error, c.error) << c.body;
  }
}

TEST(Equation, ConsumedCountLetsTheReaderGoOn) {
  auto ok = parseEquationBody("TITLE = A } [NEVER]", engineEquationDialect());
  // The eleven characters of "TITLE = A }" are used up and " [NEVER]" is left for the caller.
  EXPECT_EQ(ok.consumed, 11u);
  auto bad = parseEquationBody("FILESIZE<1 } rest", engineEquationDialect());
  // After an error the count stops inside the body, so a reader that goes on from here still has
  // "1 }" ahead of it.
  EXPECT_EQ(bad.consumed, 9u);  // up to and including the '<'
}

TEST(Equation, ValueLengthLimits) {
  std::string sixty(60, 'q');
  auto quoted = mustParse("TITLE = \"" + sixty + "\" }", engineEquationDialect());
  // Overlong values are cut without an error. The limit depends on the form: 44 characters in
  // quotes, 40 for a bare word. Both are folded to upper case.
  EXPECT_EQ(quoted.terms[0].text, std::string(44, 'Q'));
  auto word = mustParse("TITLE = " + sixty + " }", engineEquationDialect());
  EXPECT_EQ(word.terms[0].text, std::string(40, 'Q'));
  auto spaces = mustParse("TITLE = \"a b  c\" }", engineEquationDialect());
  // Blanks inside quotes are kept as they are, including the double one.
  EXPECT_EQ(spaces.terms[0].text, "A B  C");
}

TEST(Equation, EngineEvaluation) {
  // Terms join from left to right, so this reads as (size and source) or type. At size 9000 the
  // first pair fails and the type alone decides: 7 gives false, 0 gives true.
  const char* mixed = "FILESIZE < 5000 & SOURCE = \"AB1CD\" | FILETYPE = 0 }";
  struct Case {
    // For texts "=" means contains, ignoring case, so AB1CD is found in "AB1CD-1" and in
    // "xab1cdx". "!=" is its opposite: "ALLSTN" contains ALL and therefore does not match.
    const char* body;
    EngineEntry entry;
    bool match;
  } cases[] = {
      {"TITLE = \"x\" }", {.title = "a box"}, true},
      {"TITLE = \"x\" }", {.title = "nothing"}, false},
      {mixed, {.size = 100, .source = "AB1CD-1", .type = 7}, true},
      {mixed, {.size = 9000, .source = "AB1CD", .type = 7}, false},
      {mixed, {.size = 9000, .source = "ZZ", .type = 0}, true},  // (a and b) or c
      {"DESTINATION != \"ALL\" }", {.destination = "G0ABC"}, true},
      {"DESTINATION != \"ALL\" }", {.destination = "ALLSTN"}, false},
      {"SOURCE = AB1CD }", {.source = "xab1cdx"}, true},
      {"SOURCE > AB1CD }", {.source = "AB1CD"}, true},  // > and < test containment for texts
      {"FILESIZE > 999 }", {.size = 1000}, true},
      {"FILESIZE > 1000 }", {.size = 1000}, false},
      {"FILESIZE < 1000 }", {.size = 999}, true},
      {"FILESIZE != 1000 }", {.size = 1000}, false},
      {"FILETYPE = 18 }", {.type = 18}, true},
      {"KEYWORDS = A }", {.keywords = ""}, false},
      {"KEYWORDS != A }", {.keywords = ""}, true},
      {"( FILETYPE = 1 | FILETYPE = 2 ) & TITLE = NEWS }", {.type = 2, .title = "news"}, true},
      {"( FILETYPE = 1 | FILETYPE = 2 ) & TITLE = NEWS }", {.type = 3, .title = "news"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(engineMatches(c.body, c.entry), c.match) << c.body;
}

TEST(Equation, LeftToRightWithoutPrecedence) {
  // A = type 1, B = size 1, C = title X; all eight combinations.
  for (int bits = 0; bits < 8; ++bits) {
    // The three low bits of the counter switch the conditions, so the loop runs through the full
    // truth table.
    bool a = bits & 1, b = bits & 2, c = bits & 4;
    EngineEntry e{.size = b ? 1u : 2u, .type = static_cast<std::uint8_t>(a ? 1 : 0), .title = c ? "X" : "Y"};
    EXPECT_EQ(engineMatches("FILETYPE = 1 & FILESIZE = 1 | TITLE = X }", e), (a && b) || c) << bits;
    // This is the telling form. If "&" bound tighter than "|", it would read a || (b && c) and
    // give true for bits 1 and 3, where the left-to-right result is false.
    EXPECT_EQ(engineMatches("FILETYPE = 1 | FILESIZE = 1 & TITLE = X }", e), (a || b) && c) << bits;
  }
}

TEST(Equation, AbsentEquationIsFalse) {
  std::array<EquationValue, 6> values{};
  // A null pointer is accepted and counts as no match, just like an equation without terms. A
  // caller that wants a missing filter to let entries through has to handle that itself.
  EXPECT_FALSE(EvaluateEquation(nullptr, values));
  EXPECT_FALSE(EvaluateEquation(Equation{}, values));
}

TEST(Equation, SubListKinds) {
  auto e = mustParse("( TITLE = A ) }", engineEquationDialect());
  // A term's kind is its field's index in the value array, and a bracketed group takes the first
  // number after the fields: 6 for the engine's six, 8 for the browser's eight. Adding a field to
  // a dialect would move this marker.
  EXPECT_EQ(e.terms[0].kind, 6);
  auto b = mustParse("( TITLE = A ) }", browserEquationDialect());
  EXPECT_EQ(b.terms[0].kind, 8);
  EXPECT_EQ(b.terms[0].terms[0].kind, browser_field::kTitle);
}

TEST(Equation, NestingIsBounded) {
  // Exactly 64 open brackets are still accepted; one more is refused with its own error code.
  std::string deep(64, '(');
  deep += "TITLE = A" + std::string(64, ')') + " }";
  EXPECT_TRUE(parseEquationBody(deep, engineEquationDialect()).equation);
  std::string tooDeep(65, '(');
  tooDeep += "TITLE = A" + std::string(65, ')') + " }";
  EXPECT_EQ(parseEquationBody(tooDeep, engineEquationDialect()).error, EquationError::TooDeep);
}

// The browser's record: size, status code, source, destination, type, title, keywords, percent.
struct BrowserEntry {
  std::uint32_t size = 1000;
  std::uint8_t status = request_status::kGrab;
  // The texts are optional because a record may lack one, which is not the same as having an empty
  // one.
  std::optional<std::string> source = "G0ABC";
  std::optional<std::string> destination = "ALL";
  std::uint8_t type = 0;
  std::optional<std::string> title = "Weekly";
  std::optional<std::string> keywords{};
  std::uint8_t percent = 0;
};

bool browserMatches(std::string_view body, const BrowserEntry& e) {
  auto eq = mustParse(body, browserEquationDialect());
  // Terms look up their value by field index, so each number or text must sit at its browser_field
  // position.
  std::array<EquationValue, 8> v{};
  v[browser_field::kFileSize].number = e.size;
  v[browser_field::kStatus].number = e.status;
  // An absent text leaves the slot without one. Such a slot makes "=" false and "!=" true.
  if (e.source) v[browser_field::kSource].text = *e.source;
  if (e.destination) v[browser_field::kDestination].text = *e.destination;
  v[browser_field::kFileType].number = e.type;
  if (e.title) v[browser_field::kTitle].text = *e.title;
  if (e.keywords) v[browser_field::kKeywords].text = *e.keywords;
  v[browser_field::kPercent].number = e.percent;
  return EvaluateEquation(eq, v);
}

TEST(Equation, BrowserBodies) {
  struct Case {
    // The range check depends on the operator: "PERCENT > 100" is refused because no percentage
    // could satisfy it, while "= 100" and "> 99" pass. STATUS takes only known words, without
    // quotes.
    const char* body;
    EquationError error;
  } cases[] = {
      {"STATUS = MINE }", EquationError::None},
      {"FILESIZE > 50000 & FILETYPE = 0 }", EquationError::None},
      {"STATUS=MINE}", EquationError::NoSpaceBeforeOperator},
      {"PERCENT > 100 }", EquationError::ValueOutOfRange},
      {"PERCENT = 100 }", EquationError::None},
      {"PERCENT > 99 }", EquationError::None},
      {"PERCENT = 101 }", EquationError::ValueOutOfRange},
      {"STATUS = DONE }", EquationError::BadStatusWord},
      {"STATUS = \"MINE\" }", EquationError::QuoteNotAllowed},
      {"PERCENT = \"5\" }", EquationError::QuoteNotAllowed},
      {"STATUS =   }", EquationError::MissingValue},
      {"FILESIZE > 10 0 & FILETYPE = 1 }", EquationError::None},  // reads 100
      {"SOURCE != ABC | STATUS = NEVER }", EquationError::None},
      {"( STATUS = AUTO | STATUS = AUTO1 ) & PERCENT < 50 }", EquationError::None},
      {"STATUS = MINE ) }", EquationError::UnmatchedClose},
      {"FILE SIZE > 5 }", EquationError::None},  // the browser joins the split name
      {"TITLE = \"\" }", EquationError::EmptyQuotedValue},
      {"FILESIZE > 0 }", EquationError::ValueOutOfRange},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEquationBody(c.body, browserEquationDialect()).error, c.error) << c.body;

  // Blanks inside an unquoted value are dropped here, so "10 0" becomes 100 and HELLO WORLD
  // becomes one word. The engine rejects both, so a body that is valid in one dialect may fail in
  // the other.
  auto joined = mustParse("FILESIZE > 10 0 & FILETYPE = 1 }", browserEquationDialect());
  EXPECT_EQ(joined.terms[0].number, 100u);
  auto word = mustParse("TITLE = HELLO WORLD }", browserEquationDialect());
  EXPECT_EQ(word.terms[0].text, "HELLOWORLD");
}

TEST(Equation, BrowserEvaluation) {
  using namespace request_status;
  const char* partly = "( STATUS = AUTO | STATUS = AUTO1 ) & PERCENT < 50 }";
  struct Case {
    // STATUS compares numeric codes, not words: AUTO does not match kAuto2, and "STATUS > AUTO"
    // holds for kPriority because its code is higher. Renumbering the codes would change what such
    // filters select.
    const char* body;
    BrowserEntry entry;
    bool match;
  } cases[] = {
      {"STATUS = MINE }", {.status = kMine}, true},
      {"STATUS = MINE }", {.status = kPriority}, false},
      {"STATUS > AUTO }", {.status = kPriority}, true},
      {"FILESIZE > 50000 & FILETYPE = 0 }", {.size = 60000, .type = 0}, true},
      {"FILESIZE > 50000 & FILETYPE = 0 }", {.size = 60000, .type = 2}, false},
      {"TITLE = \"keps\" }", {.title = "New Keps here"}, true},
      {"TITLE = keps }", {.title = "KePs"}, true},
      {"SOURCE != ABC | STATUS = NEVER }", {.status = kNever, .source = "ABC1"}, true},
      {"SOURCE != ABC | STATUS = NEVER }", {.status = kGrab, .source = "ABC1"}, false},
      {"SOURCE != ABC | STATUS = NEVER }", {.status = kGrab, .source = "XYZ"}, true},
      {partly, {.status = kAuto1, .percent = 20}, true},
      {partly, {.status = kAuto, .percent = 60}, false},
      {partly, {.status = kAuto2, .percent = 20}, false},
      {"PERCENT = 100 }", {.percent = 100}, true},
      {"KEYWORDS = X }", {.keywords = std::nullopt}, false},  // no text: false
      {"KEYWORDS != X }", {.keywords = std::nullopt}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(browserMatches(c.body, c.entry), c.match) << c.body;
}

}  // namespace
