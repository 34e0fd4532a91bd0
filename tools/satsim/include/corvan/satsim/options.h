// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the `satsim` program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <corvan/satsim/simulator.h>

namespace corvan::satsim {

enum class Transport { None, Pty, Tcp };

struct Options {
  Transport transport = Transport::None;
  std::uint16_t tcpPort = 0;
  std::string filesDir;        // the folder served; empty: none
  std::string makeSamplesDir;  // write the sample set there first
  std::string makeMessage;     // write a message from the station there, then exit
  std::string recordFile;      // run in virtual time and write the KISS bytes there
  std::string station = "N0CALL";  // addressee of the sample message
  double timeFactor = 1.0;     // simulated milliseconds per real millisecond
  double durationSeconds = 0;  // real seconds to run, 0 = until a signal
  bool verbose = false;        // log every frame sent and heard
  bool help = false;
  std::vector<std::string> describe;  // files to describe, then exit
  SimConfig sim;
};

// nullopt with the reason in *error for a bad command line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);

const char* usageText();

}  // namespace corvan::satsim
