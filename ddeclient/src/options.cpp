// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/ddeclient/options.h>

#include <cstdio>
#include <cstdlib>

namespace corvan::ddeclient {

// Holds the usage text, turns the arguments into Options and formats frames as hex. parseOptions
// goes through the arguments once, and a later option overrides an earlier one of the same kind;
// the first one it cannot accept ends the parse with nullopt.
const char* const kUsage =
    "Usage: orbiter-client [--raw] [--count N] [--timeout MS]\n"
    "       orbiter-client --request [--raw]\n"
    "       orbiter-client --poke TEXT\n"
    "The telemetry decoder's end of the engine's data-exchange service (Orbiter,\n"
    "Receive, TLM, AX25KISS).\n"
    "\n"
    "  (none)      every telemetry frame as it is heard, one line of hex each\n"
    "  --raw       the frames as a KISS byte stream instead of hex\n"
    "  --count N   stop after N frames; --timeout MS give up after MS without one\n"
    "  --request   the last frame the engine kept\n"
    "  --poke TEXT TEXT in red in the engine's message log\n"
    "Frames are the engine's KISS form (C0 00 frame C0, C0 and DB escaped).\n"
    "\n"
    "Exit status: 0 done, 1 refused or no data, 2 the engine's service is not\n"
    "running, 3 the engine ended the conversation, 64 usage.\n";

namespace {

std::optional<long> number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole string must be a number: "12x" leaves end at the x and is refused, as is "-3" for
  // its sign.
  if (*end != '\0' || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but comes last matches no branch and falls to the usage error.
    const bool hasValue = i + 1 < args.size();
    if (a == "--raw") {
      o.output = Output::Raw;
    } else if (a == "--hex") {
      o.output = Output::Hex;
    } else if (a == "--request") {
      o.mode = Mode::Request;
    } else if (a == "--poke" && hasValue) {
      o.mode = Mode::Poke;
      // The next argument is taken as it stands, so "--poke --raw" sends the text "--raw".
      o.text = args[++i];
    } else if (a == "--count" && hasValue) {
      auto v = number(args[++i]);
      if (!v || *v == 0) return std::nullopt;
      o.count = *v;
    } else if (a == "--timeout" && hasValue) {
      auto v = number(args[++i]);
      // The upper bound, ten minutes, also keeps the cast to int from losing anything.
      if (!v || *v == 0 || *v > 600000) return std::nullopt;
      o.timeoutMs = static_cast<int>(*v);
    } else {
      return std::nullopt;
    }
  }
  return o;
}

std::string hexLine(const std::vector<unsigned char>& data) {
  std::string out;
  // Room for a blank, two hex digits and the terminating zero.
  char pair[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", data[i]);
    out += pair;
  }
  return out;
}

}  // namespace corvan::ddeclient
