// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/replay_command.h"

#include <cstdio>

#include <unistd.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/profile.h>

#include "app/headless.h"
#include "app/replay.h"
#include "core/exit_status.h"
#include "app/runtime.h"

namespace corvan::engine::app {

int runReplay(const std::string& capture, const std::string& satellite, bool liveSyncs) {
  // A running engine has the satellite's store, hole lists and request
  // table open; a replay writing the same files would undo its work.
  if (platform::findWindow(kWindowClass)) {
    std::fprintf(stderr, "tavo --replay: another TAVO is running; close it first.\n");
    return 1;
  }
  HeadlessSink sink(stdout, ::isatty(STDOUT_FILENO) == 1);
  ReplayOptions opts;
  opts.capture = capture;
  opts.satellite = satellite;
  opts.liveSyncs = liveSyncs;
  const ReplayResult r = replayCapture(opts, platform::corvanIni(), sink);
  if (!r.ok) {
    std::fprintf(stderr, "tavo --replay: %s\n", r.error.c_str());
    return r.status;
  }
  std::printf("Replay: %llu bytes heard in %.1f s of virtual time; %llu bytes for the TNC dropped\n",
              static_cast<unsigned long long>(r.bytesReplayed), static_cast<double>(r.virtualMs) / 1000.0,
              static_cast<unsigned long long>(r.bytesTransmitted));
  if (r.stateUnsaved) {
    std::fprintf(stderr, "tavo --replay: the station's state could not all be written; see the red lines above\n");
    return kExitStateUnsaved;
  }
  return 0;
}

}  // namespace corvan::engine::app
