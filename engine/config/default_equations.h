// SPDX-License-Identifier: GPL-3.0-or-later
// The selection equations a new station starts with: without any, the fill
// policy has no wish to work on and the station asks for nothing but its own
// mail. The text lives here rather than in an installed file, so that the
// first set-up needs nothing from the documentation folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvan::engine {

// TAVO.EQN for the station `callsign` (its SSID, if any, is left off, so that
// mail to the plain call is fetched first): keps and mail to the call first,
// bulletins to ALL and QST next, big files never. Comments explain the syntax.
std::string defaultEquationText(std::string_view callsign);

enum class EquationFileWrite { Written, KeptExisting, Failed };

// Writes folder/TAVO.EQN from defaultEquationText unless a TAVO.EQN (of any
// case) is there already: an operator's own equations are never replaced.
EquationFileWrite writeDefaultEquations(const std::filesystem::path& folder, std::string_view callsign);

}  // namespace corvan::engine
