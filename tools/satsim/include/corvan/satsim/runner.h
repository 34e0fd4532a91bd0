// SPDX-License-Identifier: GPL-3.0-or-later
// Running the simulator in real time: a poll() loop over a pty or a TCP
// listener on 127.0.0.1 that feeds the station's bytes in, writes the
// simulator's bytes out, and maps real time to simulated time by the time
// factor. Ends on SIGINT or SIGTERM, or after the given duration.
#pragma once

#include <corvan/satsim/options.h>

namespace corvan::satsim {

// Returns the program's exit code. Announces "PTY <path>" or
// "TCP 127.0.0.1:<port>" on stdout once the transport is ready.
int runRealTime(const Options& options, FileStore store);

}  // namespace corvan::satsim
