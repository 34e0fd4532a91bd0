// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of orbiter-client.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvan::ddeclient {

enum class Mode { Watch, Request, Poke };
enum class Output { Hex, Raw };

struct Options {
  Mode mode = Mode::Watch;
  Output output = Output::Hex;
  long count = -1;        // frames to wait for; -1 = until the engine ends
  int timeoutMs = 2000;   // for the connect and each answer
  std::string text;       // Poke
};

// Parses the arguments after the program name; nullopt on a usage error.
std::optional<Options> parseOptions(const std::vector<std::string>& args);

// The --help text, also written to standard error after a usage error.
extern const char* const kUsage;

// "C0 00 82 ... C0": the bytes of one frame as upper-case hex pairs.
std::string hexLine(const std::vector<unsigned char>& data);

}  // namespace corvan::ddeclient
