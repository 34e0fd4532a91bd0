// SPDX-License-Identifier: GPL-3.0-or-later
// The command `tavo --replay FILE [SATELLITE]` (see replay.h): log lines on
// standard output as `--headless` prints them, a summary at the end.
#pragma once

#include <string>

namespace corvan::engine::app {

// The exit code: 0 when the capture was replayed and the session ended.
// liveSyncs: `--live-sync`, the state files synced one by one as a live pass
// syncs them (see ReplayOptions::liveSyncs).
int runReplay(const std::string& capture, const std::string& satellite, bool liveSyncs = false);

}  // namespace corvan::engine::app
