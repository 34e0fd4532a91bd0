// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold before the engine starts a station without anyone to ask:
// a readable configuration, a callsign, the satellite, its folder. Each
// failure is one line naming the setting or the file to fix, and its exit
// status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

struct StartProblem {
  int status;        // an ExitStatus
  std::string line;  // for stderr, without "tavo: " and the line end
};

struct StartPlan {
  std::optional<StartProblem> problem;
  std::string satellite;  // the name to start with (the first satellite when none was given)
};

// The configuration file itself: there and readable.
std::optional<StartProblem> checkConfiguration(const platform::Profile& ini);

// Satellite n's folder: there, a folder, and one the engine can read and
// write in.
std::optional<StartProblem> checkSatelliteFolder(const platform::Profile& ini, int n);

// All checks of a headless start with `satellite` as typed (may be empty).
StartPlan planHeadlessStart(const platform::Profile& ini, std::string_view satellite);

// The satellite named on a window's command line exists (an empty name is
// fine: the operator picks one).
std::optional<StartProblem> checkNamedSatellite(const platform::Profile& ini, std::string_view satellite);

}  // namespace corvan::engine
