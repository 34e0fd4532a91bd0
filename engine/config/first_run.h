// SPDX-License-Identifier: GPL-3.0-or-later
// The first set-up of a station: a working CORVAN.INI from a few answers
// (callsign, TNC port, satellites), and a folder for each satellite.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/command_line.h"

namespace corvan::engine {

// The satellites offered by name. Only the simulator: other satellites are
// typed in with their callsigns.
struct KnownSatellite {
  const char* name;
  const char* broadcastCall;
  const char* bbsCall;
  const char* what;
};
inline constexpr KnownSatellite kKnownSatellites[] = {
    {"PACSIM", "PACSIM-11", "PACSIM-12", "the simulator satsim"},
};

// $XDG_DATA_HOME/corvan, else ~/.local/share/corvan.
std::filesystem::path defaultDataFolder();

// What is still missing from the answers (empty when complete).
std::string missingAnswers(const InitAnswers& answers);

// Asks on `in`/`out` for every answer not given yet; false when the input
// ended first.
bool askAnswers(std::istream& in, std::ostream& out, InitAnswers& answers);

// The text of CORVAN.INI for complete answers.
std::string configurationText(const InitAnswers& answers);

struct InitResult {
  bool ok = false;
  bool refused = false;  // a configuration exists and force was not given
  std::string message;   // what was written, or why not
};

// Writes configDir/CORVAN.INI, makes the satellite folders and, unless one is
// there, writes the default TAVO.EQN for the callsign into the data folder.
InitResult writeConfiguration(const std::filesystem::path& configDir, const InitAnswers& answers);

}  // namespace corvan::engine
