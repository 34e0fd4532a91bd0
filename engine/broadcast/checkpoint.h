// SPDX-License-Identifier: GPL-3.0-or-later
// Reception's state saved during a pass, not only at its end: every open
// download's hole list (after its data is on disk), the directory's holes
// (after the store) and the request table when it is ours (or becomes ours:
// the browser whose table we used has gone without handing it over), each file
// replaced atomically. A crash then costs at most the last minute of a
// pass, and never a file that was finished.
#pragma once

#include <cstdint>

namespace corvan::engine {

struct Engine;

inline constexpr std::uint32_t kCheckpointSeconds = 60;

// Saves it all now. False when a file could not be written: the first
// failing checkpoint names the files in one red line, those after it stay
// quiet until one succeeds.
bool checkpointReception(Engine& engine);
// checkpointReception when BroadcastState::checkpointSeconds (kCheckpointSeconds
// unless a replay chose more) have passed since the session began or the last
// checkpoint (the frame handlers call it).
void checkpointIfDue(Engine& engine);

// Removes what a crash left of a replacement cut short in the current
// (satellite) folder: the hidden temporaries ".TAVO.DHL.XXXXXX" and
// ".<number>.HOL.XXXXXX" of the engine's own lists. Temporaries of TAVO.INF
// stay: the browser writes that file too and may be doing so now.
// Returns how many were removed.
int removeStaleTemporaries();

}  // namespace corvan::engine
