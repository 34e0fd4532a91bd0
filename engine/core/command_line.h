// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `tavo`: the mode, the set-up answers of --init, the
// verbosity, and the satellite name (every other word, joined by blanks).
#pragma once

#include <string>
#include <vector>

namespace corvan::engine {

// One satellite of --init: its name and callsigns ("NAME,BCST-CALL,BBS-CALL").
struct SatelliteAnswer {
  std::string name;
  std::string broadcastCall;
  std::string bbsCall;
};

struct InitAnswers {
  std::string callsign;
  std::string port;                          // tcp:HOST:PORT, a pty or a serial device
  std::vector<SatelliteAnswer> satellites;
  std::string dataFolder;                    // satellite folders go in here (default XDG data)
  int tncType = 0;                           // 0: by the port (KISS for TCP and ptys)
  // The station's place for pass prediction: "LAT,LON[,HEIGHT]" as given
  // (degrees north and east, metres); empty: not written.
  std::string position;
  std::string broker;                        // [Network] Broker, checked as the start checks it
  bool force = false;                        // replace an existing configuration
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool init = false;
  bool liveSyncs = false;       // --live-sync (replays only): sync as a live pass does
  bool syncOption = false;      // --live-sync or --no-sync was given
  int verbosity = 0;            // -1 quiet, 0 normal, 1 verbose
  std::string replayFile;
  std::string config;           // --config: the configuration folder (or its CORVAN.INI)
  std::string satellite;        // the satellite name as typed
  InitAnswers answers;
  bool answered = false;        // some --init answer was given on the line
  std::string error;            // not empty: a bad command line, why
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// "NAME,BCST-CALL,BBS-CALL" (the callsigns may be left out: NAME-11 and
// NAME-12 of the name's first six letters are then taken).
bool parseSatelliteAnswer(const std::string& text, SatelliteAnswer& out);

// tavo --help.
const char* helpText();

}  // namespace corvan::engine
