// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/equation.h>

#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/request_table.h>

namespace corvan::shared {

namespace {

// Parses selection equations such as SOURCE = ABC & FILESIZE > 100 } into terms and tests those
// against a record of values. A dialect supplies the field table, the nesting limit and the
// tolerance for split words. BodyParser feeds the text through a state machine one character at a
// time and keeps open sub-lists on a stack; evaluateList then walks the finished tree. A field's
// row in its table is both the term's kind and the index into the record, so rows cannot be
// reordered without changing the code that fills records.
constexpr EquationField kEngineFields[] = {
    {"FILESIZE", EquationFieldType::Number, true},
    {"SOURCE", EquationFieldType::Text},
    {"DESTINATION", EquationFieldType::Text},
    {"FILETYPE", EquationFieldType::Number},
    {"TITLE", EquationFieldType::Text},
    {"KEYWORDS", EquationFieldType::Text},
};

// STATUS moves the later rows down by one: SOURCE is kind 1 in the engine table and 2 here. An
// equation must therefore be tested against a record laid out for its own dialect.
constexpr EquationField kBrowserFields[] = {
    {"FILESIZE", EquationFieldType::Number, true},
    {"STATUS", EquationFieldType::Status},
    {"SOURCE", EquationFieldType::Text},
    {"DESTINATION", EquationFieldType::Text},
    {"FILETYPE", EquationFieldType::Number},
    {"TITLE", EquationFieldType::Text},
    {"KEYWORDS", EquationFieldType::Text},
    {"PERCENT", EquationFieldType::Number, false, 100},
};

constexpr std::size_t kWordLimit = 40;    // field names and unquoted values
constexpr std::size_t kQuotedLimit = 44;  // quoted values

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// These characters cannot be part of a name or an unquoted value. '{' is not among them and reads
// as an ordinary character.
bool isSign(char c) {
  switch (c) {
    case '"': case '!': case '&': case '(': case ')': case '<': case '=': case '>': case '|': case '}':
      return true;
    default:
      return false;
  }
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// The parser's states while one term is read.
enum class State {
  TermStart,    // a field name or '(' may come
  InName,       // reading a field name
  AfterNot,     // '!' read, '=' must follow
  ExpectValue,  // operator read, value not begun
  InValue,      // a value token has begun (or a quoted value was closed)
  InQuotes,
  AfterSubList,  // a ')' closed a sub-list: it stands as one complete term
};

// Good for one run only, since run() moves the outermost list out and does not reset the state.
// The text and the dialect are not copied and must stay alive meanwhile.
class BodyParser {
 public:
  BodyParser(std::string_view text, const EquationDialect& dialect) : m_text(text), m_dialect(dialect) {
    // The outermost list is there from the start, so m_stack.back() is valid throughout the parse.
    m_stack.emplace_back();
  }

  // consumed counts up to and including the character that caused the error or the closing '}', so
  // the caller can go on with the rest of the text. Text without that '}' ends as EndOfText even
  // when its terms are complete.
  EquationParse run() {
    EquationParse result;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
      // Quoted text is upper-cased too, so evaluateTerm only has to convert the record's side.
      EquationError e = step(upper(m_text[i]));
      if (e != EquationError::None) {
        result.error = e;
        result.consumed = i + 1;
        return result;
      }
      if (m_done) {
        result.consumed = i + 1;
        // The equation keeps a pointer to the dialect, which must therefore outlive it.
        result.equation = Equation{&m_dialect, std::move(m_stack.front())};
        return result;
      }
    }
    result.error = EquationError::EndOfText;
    result.consumed = m_text.size();
    return result;
  }

 private:
  const EquationField* field() const { return &m_dialect.fields[m_field]; }

  // The field index and the comparison are left alone because the next operator sets both before
  // they are used.
  void resetTerm() {
    m_name.clear();
    m_nameEnded = false;
    m_value.clear();
    m_quoted = false;
    m_valueEnded = false;
  }

  EquationError lookUpName() {
    for (std::size_t i = 0; i < m_dialect.fields.size(); ++i) {
      if (m_dialect.fields[i].name == m_name) {
        m_field = i;
        return EquationError::None;
      }
    }
    return EquationError::UnknownField;
  }

  // A space must end the name: "SOURCE =X" passes, "SOURCE=X" does not. The name is looked up
  // before the value is read because the field's type decides whether a quote may follow.
  EquationError startOperator(char c) {
    if (!m_nameEnded) return EquationError::NoSpaceBeforeOperator;
    if (auto e = lookUpName(); e != EquationError::None) return e;
    switch (c) {
      case '=': m_comparison = Comparison::Equal; break;
      case '>': m_comparison = Comparison::Greater; break;
      case '<': m_comparison = Comparison::Less; break;
      // Only '!' arrives here, as step() passes nothing but the four operator characters.
      default: m_state = State::AfterNot; return EquationError::None;
    }
    m_state = State::ExpectValue;
    return EquationError::None;
  }

  // Converts the finished value and appends the term to the current list.
  EquationError finishTerm() {
    EquationTerm term;
    term.kind = static_cast<std::uint16_t>(m_field);
    term.comparison = m_comparison;
    const EquationField& f = *field();
    switch (f.type) {
      case EquationFieldType::Text:
        term.text = m_value;
        break;
      case EquationFieldType::Number: {
        std::uint64_t v = 0;
        for (char c : m_value) {
          if (c < '0' || c > '9') return EquationError::BadNumber;
          v = v * 10 + static_cast<unsigned>(c - '0');
          // Checking after each digit keeps the 64-bit sum from overflowing however long the value
          // is. 4294967295 passes and 4294967296 is refused.
          if (v > 0xFFFFFFFFull) return EquationError::BadNumber;
        }
        if ((f.nonZero && v == 0) || v > f.maximum) return EquationError::ValueOutOfRange;
        // With a stated maximum, "greater than" the maximum can never hold: PERCENT > 100.
        if (f.maximum != 0xFFFFFFFFu && m_comparison == Comparison::Greater && v >= f.maximum)
          return EquationError::ValueOutOfRange;
        term.number = static_cast<std::uint32_t>(v);
        break;
      }
      case EquationFieldType::Status: {
        bool found = false;
        // The word is stored as its code, so evaluation compares plain numbers and '<' and '>'
        // follow the order of the codes.
        for (std::uint8_t code = request_status::kNever; code <= request_status::kMine; ++code) {
          if (statusWord(code) == m_value) {
            term.number = code;
            found = true;
            break;
          }
        }
        if (!found) return EquationError::BadStatusWord;
        break;
      }
    }
    m_stack.back().push_back(std::move(term));
    resetTerm();
    return EquationError::None;
  }

  // '&', '|', ')' or '}' after a complete term (the term is already in the list).
  EquationError endOfTerm(char c) {
    switch (c) {
      case '&':
      case '|':
        // The connective is kept on the term to its left: in A & B, A holds And.
        m_stack.back().back().connective = (c == '&') ? Connective::And : Connective::Or;
        m_state = State::TermStart;
        return EquationError::None;
      case ')': {
        // Matters after a closed sub-list, as in "(...) )"; after a value, step() has already made
        // this check.
        if (m_stack.size() < 2) return EquationError::UnmatchedClose;
        // The closed list becomes a single term of the list around it, so a following connective
        // attaches to the whole group.
        EquationTerm sub;
        sub.kind = m_dialect.subListKind;
        sub.terms = std::move(m_stack.back());
        m_stack.pop_back();
        m_stack.back().push_back(std::move(sub));
        m_state = State::AfterSubList;
        return EquationError::None;
      }
      case '}':
        // A '}' inside an open parenthesis is an error; it does not close the lists by itself.
        if (m_stack.size() > 1) return EquationError::UnclosedOpen;
        m_done = true;
        return EquationError::None;
      default:
        return EquationError::UnexpectedCharacter;
    }
  }

  static bool isOperator(char c) { return c == '=' || c == '<' || c == '>' || c == '!'; }

  // Handles one upper-cased character. A branch that sets no new state stays in the current one,
  // and the first error ends the parse.
  EquationError step(char c) {
    switch (m_state) {
      case State::TermStart:
        if (isSpace(c)) return EquationError::None;
        if (c == '(') {
          // The stack holds the outermost list plus one for each open parenthesis. With a maxDepth
          // of 2, the third nested '(' finds three lists and is refused.
          if (m_stack.size() > m_dialect.maxDepth) return EquationError::TooDeep;
          m_stack.emplace_back();
          return EquationError::None;
        }
        // A list may not end where a term is due, so "}" alone, "()" and a trailing '&' all fail.
        // This also means that a closed list has at least one term.
        if (c == '}') return EquationError::MisplacedEnd;
        if (c == ')') return m_stack.size() < 2 ? EquationError::UnmatchedClose : EquationError::MisplacedEnd;
        if (isOperator(c)) return EquationError::MisplacedOperator;
        if (isSign(c)) return EquationError::UnexpectedCharacter;
        m_name.push_back(c);
        m_state = State::InName;
        return EquationError::None;

      case State::InName:
        if (isSpace(c)) {
          m_nameEnded = true;
          return EquationError::None;
        }
        if (isOperator(c)) return startOperator(c);
        if (isSign(c)) return c == ')' && m_stack.size() < 2 ? EquationError::UnmatchedClose
                                                             : EquationError::UnexpectedCharacter;
        // A second word after the name. With joinSplitTokens the space is dropped and "FILE SIZE
        // =" reads as FILESIZE; otherwise it is an error, which names the unknown field if the
        // first word is not one.
        if (m_nameEnded) {
          if (!m_dialect.joinSplitTokens) return lookUpName() == EquationError::None ? EquationError::UnexpectedCharacter
                                                                                     : EquationError::UnknownField;
          // The joined name needs a new space before its operator.
          m_nameEnded = false;
        }
        // Characters past the limit are dropped without an error.
        if (m_name.size() < kWordLimit) m_name.push_back(c);
        return EquationError::None;

      case State::AfterNot:
        // Spaces may stand between '!' and '=', so "! =" works as well.
        if (isSpace(c)) return EquationError::None;
        if (c != '=') return EquationError::BadNot;
        m_comparison = Comparison::NotEqual;
        m_state = State::ExpectValue;
        return EquationError::None;

      case State::ExpectValue:
        if (isSpace(c)) return EquationError::None;
        if (isOperator(c)) return EquationError::MisplacedOperator;
        if (c == '"') {
          // Number and status fields take bare values only: FILESIZE > "5" is refused.
          if (field()->type != EquationFieldType::Text) return EquationError::QuoteNotAllowed;
          m_quoted = true;
          m_state = State::InQuotes;
          return EquationError::None;
        }
        if (c == '&' || c == '|' || c == '}' || c == ')') return EquationError::MissingValue;
        if (isSign(c)) return EquationError::UnexpectedCharacter;
        m_value.push_back(c);
        m_state = State::InValue;
        return EquationError::None;

      // Signs and spaces are plain text here, '}' included. If the closing quote is missing, the
      // value runs on to the next quote or the end of the text.
      case State::InQuotes:
        if (c == '"') {
          if (m_value.empty()) return EquationError::EmptyQuotedValue;
          m_valueEnded = true;
          // m_quoted stays set, so text joined on after the quote still falls under the quoted
          // limit.
          m_state = State::InValue;
          return EquationError::None;
        }
        // A longer value is shortened silently and, as a shorter search text, may match more
        // entries.
        if (m_value.size() < kQuotedLimit) m_value.push_back(c);
        return EquationError::None;

      case State::InValue:
        if (isSpace(c)) {
          m_valueEnded = true;
          return EquationError::None;
        }
        if (isOperator(c)) return EquationError::MisplacedOperator;
        if (c == '"') return EquationError::QuoteNotAllowed;
        if (c == '&' || c == '|' || c == '}' || c == ')') {
          // Tested before the value is converted, so "FILESIZE > 0 )" reports the parenthesis and
          // not the value.
          if (c == ')' && m_stack.size() < 2) return EquationError::UnmatchedClose;
          // The term has to be in the list before endOfTerm runs, as that writes the connective to
          // the last term there.
          if (auto e = finishTerm(); e != EquationError::None) return e;
          return endOfTerm(c);
        }
        if (isSign(c)) return EquationError::UnexpectedCharacter;
        // With joinSplitTokens, "FILESIZE > 1 000" reads as 1000; without it, the second word is
        // an error.
        if (m_valueEnded && !m_dialect.joinSplitTokens) return EquationError::UnexpectedCharacter;
        if (m_value.size() < (m_quoted ? kQuotedLimit : kWordLimit)) m_value.push_back(c);
        return EquationError::None;

      case State::AfterSubList:
        if (isSpace(c)) return EquationError::None;
        return endOfTerm(c);
    }
    return EquationError::UnexpectedCharacter;
  }

  std::string_view m_text;
  const EquationDialect& m_dialect;
  std::vector<std::vector<EquationTerm>> m_stack;  // open lists, outermost first
  State m_state = State::TermStart;
  bool m_done = false;
  std::string m_name;
  bool m_nameEnded = false;
  // Row of the field in the dialect's table; finishTerm copies it into the term as its kind.
  std::size_t m_field = 0;
  Comparison m_comparison = Comparison::Equal;
  std::string m_value;
  bool m_quoted = false;
  // Set by a space or a closing quote: what follows is a new word, to be joined or refused.
  bool m_valueEnded = false;
};

bool compareNumbers(std::uint32_t entry, Comparison c, std::uint32_t value) {
  switch (c) {
    case Comparison::Equal: return entry == value;
    case Comparison::Greater: return entry > value;
    case Comparison::Less: return entry < value;
    case Comparison::NotEqual: return entry != value;
  }
  return false;
}

bool evaluateList(const std::vector<EquationTerm>& terms, const EquationDialect& d,
                  std::span<const EquationValue> record);

// For text, NotEqual asks that the value does not occur in the record's text; the other
// comparisons ask that it does, at any position and in any case. A missing text contains nothing,
// so NotEqual holds for it.
bool evaluateTerm(const EquationTerm& t, const EquationDialect& d, std::span<const EquationValue> record) {
  // subListKind must differ from the row numbers, or terms of that field would be taken for
  // sub-lists.
  if (t.kind == d.subListKind) return evaluateList(t.terms, d, record);
  if (t.kind >= d.fields.size()) return false;
  const EquationValue none{};
  // A record shorter than the table is allowed; fields beyond its end read as a default value.
  const EquationValue& v = t.kind < record.size() ? record[t.kind] : none;
  if (d.fields[t.kind].type != EquationFieldType::Text) return compareNumbers(v.number, t.comparison, t.number);
  bool contains = v.text && upperCopy(*v.text).find(t.text) != std::string::npos;
  return t.comparison == Comparison::NotEqual ? !contains : contains;
}

bool evaluateList(const std::vector<EquationTerm>& terms, const EquationDialect& d,
                  std::span<const EquationValue> record) {
  // Strictly left to right, with no precedence between And and Or: A | B & C means (A | B) & C,
  // which is false when only A is true. Grouping takes parentheses. An empty list gives false.
  bool result = false;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    bool term = evaluateTerm(terms[i], d, record);
    if (i == 0)
      result = term;
    else if (terms[i - 1].connective == Connective::Or)
      result = result || term;
    else
      result = result && term;
  }
  return result;
}

}  // namespace

const EquationDialect& engineEquationDialect() {
  // Static because parsed equations point to it for as long as they live.
  static const EquationDialect d{kEngineFields, 6, false};
  return d;
}

const EquationDialect& browserEquationDialect() {
  static const EquationDialect d{kBrowserFields, 8, true};
  return d;
}

EquationParse parseEquationBody(std::string_view text, const EquationDialect& dialect) {
  return BodyParser(text, dialect).run();
}

// A null equation matches nothing, and neither does one without a dialect.
bool EvaluateEquation(const Equation* equation, std::span<const EquationValue> record) {
  return equation && EvaluateEquation(*equation, record);
}

bool EvaluateEquation(const Equation& equation, std::span<const EquationValue> record) {
  if (!equation.dialect) return false;
  return evaluateList(equation.terms, *equation.dialect, record);
}

// Fills the slots by engine_field index, which must agree with the rows of kEngineFields. The
// result does not fit browser equations, whose rows are numbered differently.
std::array<EquationValue, 6> engineEquationValues(const DirEntryBlock& e) {
  std::array<EquationValue, 6> r;
  r[engine_field::kFileSize].number = e.fileSize;
  r[engine_field::kSource].text = e.source;
  r[engine_field::kDestination].text = e.destination;
  r[engine_field::kFileType].number = e.fileType;
  r[engine_field::kTitle].text = e.title;
  r[engine_field::kKeywords].text = e.keywords;
  return r;
}

}  // namespace corvan::shared
