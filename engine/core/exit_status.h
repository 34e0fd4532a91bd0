// SPDX-License-Identifier: GPL-3.0-or-later
// The exit statuses of `tavo`: each condition that stops a start has its
// own, so that a service manager (and a script) can tell them apart.
#pragma once

namespace corvan::engine {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailure = 1,          // anything else (no display for the window, ...)
  kExitUsage = 2,            // a bad command line
  kExitNoConfiguration = 3,  // CORVAN.INI missing or unreadable
  kExitNoCallsign = 4,       // [Station] Callsign empty or not a callsign
  kExitNoSatellite = 5,      // no satellite of that name, or none configured
  kExitSatelliteFolder = 6,  // the satellite's folder cannot be used
  kExitAlreadyRunning = 7,   // an engine with this configuration runs already
  kExitInitRefused = 8,      // --init: a configuration exists (--force replaces it)
  kExitInitFailed = 9,       // --init: bad answers, or the files could not be written
  kExitStateUnsaved = 10,    // the session ended with station state that could not be written
  kExitNetworkSettings = 11, // [Network]: a bad broker URL, or a password or certificate file unusable
};

}  // namespace corvan::engine
