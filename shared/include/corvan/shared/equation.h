// SPDX-License-Identifier: GPL-3.0-or-later
// The selection-equation language shared by the engine (TAVO.EQN) and the
// browser (CABINET.EQN): the body of one equation, the part between '{' and
// '}', parsed into a term list and evaluated against one directory entry.
//
// A body is terms joined by '&' (AND) and '|' (OR), evaluated strictly left
// to right without precedence: A & B | C is (A and B) or C, A | B & C is
// (A or B) and C. A term is FIELD, white space, operator ('=', '>', '<', '!='),
// value; or a bracketed sub-list. Every character is upper-cased on reading,
// inside quotes too. Text values are a double-quoted text (at most 44
// characters kept) or one unquoted word (at most 40 kept); number values are
// unquoted decimal numbers. The body ends with '}' after a complete term.
//
// The outer file readers (section names, views) belong to their programs; they
// hand the text behind each '{' to parseEquationBody.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::shared {

struct DirEntryBlock;

enum class EquationFieldType : std::uint8_t {
  Number,  // unquoted decimal number (32-bit)
  Text,    // quoted text or one unquoted word; tested by "contains"
  Status,  // one status word (NEVER ... MINE); stored as its code
};

struct EquationField {
  std::string_view name;  // upper case, matched exactly
  EquationFieldType type = EquationFieldType::Number;
  bool nonZero = false;                 // a value of 0 is an error (FILESIZE)
  // A larger value is an error, and so is "> maximum", which can never hold
  // (PERCENT: 100, so PERCENT > 100 is refused and PERCENT = 100 taken).
  std::uint32_t maximum = 0xFFFFFFFFu;
};

// A program's variant of the language: its field table and rules.
struct EquationDialect {
  std::span<const EquationField> fields;  // the kind of a term is its field's index
  std::uint16_t subListKind = 0;          // the kind that marks a bracketed sub-list
  // Browser rule: a character that is neither white space nor a sign joins the
  // current token whatever came before, so "FILESIZE > 10 0 &" reads 100.
  // Without it (engine) a token ends at white space and a later word is an error.
  bool joinSplitTokens = false;
  std::size_t maxDepth = 64;  // bracket nesting allowed; deeper is an error
};

// The engine's six fields: FILESIZE 0, SOURCE 1, DESTINATION 2, FILETYPE 3,
// TITLE 4, KEYWORDS 5; sub-lists are kind 6.
const EquationDialect& engineEquationDialect();
namespace engine_field {
inline constexpr std::uint16_t kFileSize = 0, kSource = 1, kDestination = 2, kFileType = 3, kTitle = 4,
                               kKeywords = 5;
}

// The browser's eight fields: FILESIZE 0, STATUS 1, SOURCE 2, DESTINATION 3,
// FILETYPE 4, TITLE 5, KEYWORDS 6, PERCENT 7 (0..100); sub-lists are kind 8.
const EquationDialect& browserEquationDialect();
namespace browser_field {
inline constexpr std::uint16_t kFileSize = 0, kStatus = 1, kSource = 2, kDestination = 3, kFileType = 4, kTitle = 5,
                               kKeywords = 6, kPercent = 7;
}

enum class Comparison : std::uint8_t { Equal = 1, Greater = 2, Less = 3, NotEqual = 4 };
// How the NEXT term combines with the result so far; the last term holds None.
enum class Connective : std::uint8_t { None = 0, And = 5, Or = 6 };

struct EquationTerm {
  std::uint16_t kind = 0;  // field index, or the dialect's sub-list kind
  Comparison comparison = Comparison::Equal;
  Connective connective = Connective::None;
  std::uint32_t number = 0;         // Number and Status fields
  std::string text;                 // Text fields, upper case, never empty
  std::vector<EquationTerm> terms;  // a sub-list's terms
  bool operator==(const EquationTerm&) const = default;
};

struct Equation {
  const EquationDialect* dialect = nullptr;  // the dialect it was parsed with (static lifetime)
  std::vector<EquationTerm> terms;
};

enum class EquationError {
  None,
  EndOfText,              // the text ended inside the body
  UnknownField,           // a field name not in the table
  NoSpaceBeforeOperator,  // FILESIZE>10
  MisplacedOperator,      // an operator without a field name, or a second one in a term
  BadNot,                 // '!' followed by anything but '='
  MissingValue,           // a term ends before its value
  QuoteNotAllowed,        // a quote after a number or status field, or inside a word
  EmptyQuotedValue,       // ""
  BadNumber,              // not a decimal number, or too large
  ValueOutOfRange,        // FILESIZE 0, PERCENT above 100
  BadStatusWord,          // STATUS with a word that is not a status
  UnmatchedClose,         // ')' with no '(' open (the browser shows "No brackets")
  UnclosedOpen,           // '}' while a '(' is still open
  MisplacedEnd,           // '}' or ')' not after a complete term (the empty body "{}")
  UnexpectedCharacter,    // anything else out of place
  TooDeep,                // brackets nested beyond the dialect's limit
};

struct EquationParse {
  std::optional<Equation> equation;  // set on success
  EquationError error = EquationError::None;
  // Characters used: up to and including the closing '}' on success, up to and
  // including the character that failed otherwise (all of it at EndOfText).
  std::size_t consumed = 0;
};

// Parses one body; text starts right behind the opening '{'.
EquationParse parseEquationBody(std::string_view text, const EquationDialect& dialect);

// One field of the entry being tested, by field index. A text field without a
// text (nullopt) tests false ("!=": true). Texts are compared without regard
// to case, so the caller need not fold them.
struct EquationValue {
  std::uint32_t number = 0;
  std::optional<std::string_view> text;
};

// EvaluateEquation: false for an absent equation. Fields the record does not
// hold count as 0 or as missing text.
bool EvaluateEquation(const Equation* equation, std::span<const EquationValue> record);
bool EvaluateEquation(const Equation& equation, std::span<const EquationValue> record);

// The engine's record for a new directory entry: FILESIZE, SOURCE,
// DESTINATION, FILETYPE, TITLE, KEYWORDS from the block (the views point into it).
std::array<EquationValue, 6> engineEquationValues(const DirEntryBlock& entry);

}  // namespace corvan::shared
