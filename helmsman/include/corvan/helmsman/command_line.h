// SPDX-License-Identifier: GPL-3.0-or-later
// helmsman [--headless] [--from TIME] [--speed N] | --passes [SAT] [HOURS] [--from TIME]
//
// --passes prints the coming passes and ends; --headless tracks without a
// window until SIGTERM. --from starts the clock at TIME instead of now:
// seconds since 1970, or "YYYY-MM-DD HH:MM:SS" / "YYYY-MM-DDTHH:MM:SS" in UTC;
// the clock then runs on from there, --speed N times as fast as the wall
// clock (1..100; for demonstrations and tests).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvan::helmsman {

enum class RunMode { Window, Headless, Passes };

struct CommandLine {
  RunMode mode = RunMode::Window;
  std::string satellite;        // --passes SAT; empty = all
  double hours = 24.0;          // --passes HOURS
  std::optional<double> from;   // --from, unix seconds
  double speed = 1.0;           // --speed
};

// nullopt with *error set for arguments it does not understand.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);

// A UTC time as --from takes it; nullopt when malformed.
std::optional<double> parseUtcTime(const std::string& text);

}  // namespace corvan::helmsman
