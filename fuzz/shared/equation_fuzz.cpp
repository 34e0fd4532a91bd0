// SPDX-License-Identifier: GPL-3.0-or-later
// Equation bodies from TAVO.EQN and CABINET.EQN. The first byte picks the
// engine's or the browser's dialect; a parsed equation is evaluated against a
// record made from the input.
#include <corvan/shared/equation.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"

namespace {
using namespace corvan::shared;

// Recurses with the nesting level, counting the top list as 1. That is why the bound is maxDepth +
// 1: with a maxDepth of 2, levels 1, 2 and 3 pass.
void checkTerms(const std::vector<EquationTerm>& terms, const EquationDialect& d, std::size_t depth) {
  FUZZ_CHECK(!terms.empty());
  FUZZ_CHECK(depth <= d.maxDepth + 1);
  for (const auto& t : terms) {
    // Sub-lists are taken out first, because below this point the kind must be a valid index into
    // d.fields.
    if (t.kind == d.subListKind) {
      checkTerms(t.terms, d, depth + 1);
      continue;
    }
    FUZZ_CHECK(t.kind < d.fields.size());
    if (d.fields[t.kind].type == EquationFieldType::Text) FUZZ_CHECK(!t.text.empty() && t.text.size() <= 44);
  }
  FUZZ_CHECK(terms.back().connective == Connective::None);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const EquationDialect& d = (data[0] & 1) ? browserEquationDialect() : engineEquationDialect();
  std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  auto p = parseEquationBody(body, d);
  FUZZ_CHECK(p.consumed <= body.size());
  FUZZ_CHECK(p.equation.has_value() == (p.error == EquationError::None));
  if (!p.equation) return 0;
  // consumed includes the closing brace, so a body consumed to 5 has it at index 4.
  FUZZ_CHECK(body[p.consumed - 1] == '}');
  checkTerms(p.equation->terms, d, 1);

  std::array<EquationValue, 8> record{};
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i].number = static_cast<std::uint32_t>(size * (i + 1));
    // Even slots get prefixes of 0, 6, 12 and 18 bytes, cut to the body's length; odd slots keep
    // an empty text.
    if (i % 2 == 0) record[i].text = body.substr(0, i * 3 < body.size() ? i * 3 : body.size());
  }
  // first() requires that the dialect has no more fields than the record's eight slots. The result
  // is dropped: only a fault counts.
  EvaluateEquation(*p.equation, std::span<const EquationValue>(record).first(d.fields.size()));
  return 0;
}
