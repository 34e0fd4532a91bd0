// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/equations.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>
#include <corvan/shared/dir_entry_block.h>

#include "core/engine.h"

namespace corvan::engine {

namespace {

// Turns the text of TAVO.EQN into up to six selection equations and tests directory entries
// against them. LoadEquations finds the file and hands its text to readEquationText, which stores
// each body it can parse in the engine's equation set; EvaluateEquation later looks them up there
// by name. Loading does not empty the set first, so FreeEquations has to run before a reload, or
// names still held are reported as repeated and keep their old equations.
struct NameRule {
  std::string_view text;
  std::size_t compared;  // leading characters compared
  EquationName name;
};
// Tried in this order: the longer AUTOn names before AUTO.
constexpr NameRule kNameRules[] = {
    {"AUTO1", 5, EquationName::Auto1}, {"AUTO2", 5, EquationName::Auto2},       {"AUTO3", 5, EquationName::Auto3},
    {"AUTO", 4, EquationName::Auto},   {"PRIORITY", 8, EquationName::Priority}, {"NEVER", 5, EquationName::Never},
};

std::optional<EquationName> matchName(std::string_view collected) {
  for (const NameRule& r : kNameRules) {
    // Only the leading characters count, so "PRIORITYX" passes as PRIORITY and "AUTO4" as AUTO.
    // With AUTO tried first, "AUTO1" would never reach its own rule.
    if (collected.size() < r.compared) continue;
    bool same = true;
    for (std::size_t i = 0; i < r.compared && same; ++i)
      same = std::toupper(static_cast<unsigned char>(collected[i])) == r.text[i];
    if (same) return r.name;
  }
  return std::nullopt;
}

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string_view equationNameText(EquationName name) {
  switch (name) {
    case EquationName::Priority: return "PRIORITY";
    case EquationName::Auto: return "AUTO";
    case EquationName::Auto1: return "AUTO1";
    case EquationName::Auto2: return "AUTO2";
    case EquationName::Auto3: return "AUTO3";
    case EquationName::Never: return "NEVER";
  }
  return "";
}

std::uint8_t equationStatus(EquationName name) {
  switch (name) {
    case EquationName::Priority: return 9;
    case EquationName::Auto: return 8;
    case EquationName::Auto1: return 7;
    case EquationName::Auto2: return 6;
    case EquationName::Auto3: return 5;
    case EquationName::Never: return 1;
  }
  return 0;
}

// Reads the sections in one pass and changes the set in place. An error is logged and reading goes
// on with the next section. A body that fails to parse leaves its place in the set empty, so a
// later section of the same name can still fill it. A section whose body never comes by the end of
// the text is dropped without a line in the log.
void readEquationText(std::string_view text, EquationSet& set, const EquationLog& log) {
  enum class State { Looking, Name, AwaitBody, SkipBody };
  State state = State::Looking;
  std::string collected;
  EquationName current = EquationName::Priority;
  // Characters beyond this are dropped, so a bracket that is never closed cannot collect the rest
  // of the file. The longest name needs 8.
  constexpr std::size_t kNameKept = 40;

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Blanks are dropped inside names too: "[ AUTO 1 ]" is read as AUTO1. Those within a body go
    // to the parser untouched.
    if (isBlank(c)) {
      ++i;
      continue;
    }
    if (c == '[') {
      // A second '[' abandons what was in progress without starting a name.
      state = state == State::Looking ? State::Name : State::Looking;
      collected.clear();
      ++i;
      continue;
    }
    if (state == State::Name) {
      if (c == ']') {
        const auto name = matchName(collected);
        if (!name) {
          log(kRed, "Unknown equation name found");
          state = State::Looking;
        } else if (set.equations[static_cast<std::size_t>(*name)]) {
          log(kRed, "Equation " + std::string(equationNameText(*name)) + " defined more than once.");
          state = State::SkipBody;
        } else {
          current = *name;
          state = State::AwaitBody;
        }
      } else if (collected.size() < kNameKept) {
        collected.push_back(c);
      }
      ++i;
      continue;
    }
    if (c == '{' && (state == State::AwaitBody || state == State::SkipBody)) {
      // Parsing starts after the brace and consumed counts from there: 12 characters consumed move
      // i on by 13. At least 2 are passed even when the parser consumed none, so the loop cannot
      // stall.
      const shared::EquationParse parse =
          shared::parseEquationBody(text.substr(i + 1), shared::engineEquationDialect());
      const std::string nameText(equationNameText(current));
      // While skipping, current still names an earlier section, so nothing may be stored or logged
      // under it.
      if (state == State::AwaitBody) {
        if (parse.equation) {
          set.equations[static_cast<std::size_t>(current)] = std::move(*parse.equation);
          log(kBlack, "Equation " + nameText + " read OK.");
        } else {
          log(kRed, "Error while reading equation " + nameText);
        }
      }
      // A repeated section's body is passed over whole, read or not.
      i += 1 + std::max<std::size_t>(parse.consumed, 1);
      state = State::Looking;
      continue;
    }
    ++i;  // anything else outside a body
  }
}

void LoadEquations(Engine& engine) {
  EquationSet& set = engine.broadcast.equations;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::optional<std::vector<std::uint8_t>> bytes;
  // The working directory must already be the satellite's when this runs, as its file takes
  // precedence over the one in the Corvan directory.
  if (auto p = platform::findNoCase(here, "TAVO.EQN")) bytes = shared::readWholeFile(*p);
  if (!bytes) {
    const std::filesystem::path suite = platform::fromStoredPath(engine.settings.corvanDirectory);
    if (!engine.settings.corvanDirectory.empty())
      if (auto p = platform::findNoCase(suite, "TAVO.EQN")) bytes = shared::readWholeFile(*p);
    if (!bytes) {
      engine.log(kRed, "No Equation file found (TAVO.EQN)");
      // What that means for the pass, said plainly: the fill policy has no
      // wish to work on.
      engine.log(kRed, "Nothing will be requested but mail to " + engine.settings.callsign +
                           ": no selection equations (TAVO.EQN in the satellite or the Corvan directory)");
      return;
    }
    engine.log(kBlack, "Using your default equations");
  }
  // The view borrows from bytes, which has to stay alive until the parse is done.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  readEquationText(text, set, [&](Colour c, std::string_view line) { engine.log(c, line); });
}

// Emptying each place lets the next load accept all six names again.
void FreeEquations(Engine& engine) {
  for (auto& e : engine.broadcast.equations.equations) e.reset();
}

bool EvaluateEquation(const Engine& engine, EquationName name, const shared::DirEntryBlock& entry) {
  const shared::Equation* eq = engine.broadcast.equations.get(name);
  // A section that was absent or failed to parse matches no entry.
  if (!eq) return false;
  const auto values = shared::engineEquationValues(entry);
  return shared::EvaluateEquation(eq, values);
}

}  // namespace corvan::engine
