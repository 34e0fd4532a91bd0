// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's selection equations: TAVO.EQN with up to six named sections
// ([PRIORITY], [AUTO], [AUTO1], [AUTO2], [AUTO3], [NEVER]), each holding one
// body in braces that the shared equation language parses. A name is matched
// by its leading characters, so [AUTOMATIC] is AUTO and [PRIORITY2] PRIORITY.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include <corvan/shared/equation.h>

#include "core/colours.h"
#include "core/hooks.h"

namespace corvan::shared {
struct DirEntryBlock;
}

namespace corvan::engine {

struct Engine;

// The six equations in the order a new directory entry tries them.
enum class EquationName : std::size_t { Priority = 0, Auto, Auto1, Auto2, Auto3, Never };
inline constexpr std::size_t kEquationCount = 6;

struct EquationSet {
  std::array<std::optional<shared::Equation>, kEquationCount> equations;
  const shared::Equation* get(EquationName n) const {
    const auto& e = equations[static_cast<std::size_t>(n)];
    return e ? &*e : nullptr;
  }
};

// "PRIORITY", "AUTO", "AUTO1", "AUTO2", "AUTO3", "NEVER".
std::string_view equationNameText(EquationName name);
// The request status an equation gives: 9, 8, 7, 6, 5, 1.
std::uint8_t equationStatus(EquationName name);

// Reads the text of an equation file into set (which should be empty),
// reporting each section as the engine's log shows it.
using EquationLog = std::function<void(Colour, std::string_view)>;
void readEquationText(std::string_view text, EquationSet& set, const EquationLog& log);

// LoadEquations: TAVO.EQN from the current (satellite) directory, else from
// [General] "Corvan Directory" ("Using your default equations"), else none
// ("No Equation file found (TAVO.EQN)", and what that means for the pass).
void LoadEquations(Engine& engine);
// FreeEquations: all six become absent.
void FreeEquations(Engine& engine);
// EvaluateEquation: false for an absent equation.
bool EvaluateEquation(const Engine& engine, EquationName name, const shared::DirEntryBlock& entry);

// Service hooks whose equation steps are the ones above; the services module
// derives from it so that the Engine takes one instance.
class EquationServiceHooks : public ServiceHooks {
 public:
  void loadEquations(Engine& engine) override { LoadEquations(engine); }
  void freeEquations(Engine& engine) override { FreeEquations(engine); }
};

}  // namespace corvan::engine
