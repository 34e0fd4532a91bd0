// SPDX-License-Identifier: GPL-3.0-or-later
// `tavo --replay FILE [SATELLITE]`: a recorded KISS capture (the raw bytes
// as read from the TNC, such as a "%y%m%d%H.KSS" log of this or any other
// program) fed through the engine as if it were heard live, with the same
// modules the program runs, then the session ended normally. No port is
// opened and nothing is transmitted: what the engine writes to its TNC is
// counted and dropped.
//
// Time is virtual. Bytes arrive at the line speed of the satellite's comms
// setting (a start bit, eight data bits and the configured stop bits each),
// released in steps of kReplayStepMs; the engine's timers fire in between
// exactly as the clock crosses them. So a pass of an hour replays in well
// under a second, and the auto-save, request and shut-down timers still run
// in their order. Silence in the original pass is not in the capture, so the
// replay hears one continuous stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <corvan/platform/profile.h>

namespace corvan::engine {
class EngineSink;
}

namespace corvan::engine::app {

inline constexpr std::uint32_t kReplayStepMs = 250;
// Virtual seconds between a replay's periodic checkpoints.
inline constexpr std::uint32_t kReplayCheckpointSeconds = 600;

struct ReplayOptions {
  std::filesystem::path capture;
  // Empty: the satellite whose "Satellite Directory" holds the capture, else
  // the one of [Satellite 1].
  std::string satellite;
  // The virtual clock at the first byte, seconds since 1970. Default: the
  // hour the capture's name gives ("%y%m%d%H", local time as the engine names
  // its logs), else the capture's modification time less its length on air.
  std::optional<std::uint32_t> startTime;
  // A fixed seed for the random request choices (what is transmitted is
  // dropped, so this only makes the log repeatable).
  std::uint32_t requestSeed = 1;
  // true: the state files are written and synced as a live pass does it (each
  // download synced before the hole list that claims it, a checkpoint every
  // minute). false, the default: a replay can simply be run again, so the
  // periodic checkpoints come every kReplayCheckpointSeconds of virtual time
  // and none as each download completes, nothing is synced one by one, and the satellite folder's file system is
  // synced once at the end (syncfs). After a power cut during such a replay,
  // replay again into a fresh copy of the folder.
  bool liveSyncs = false;
};

struct ReplayResult {
  bool ok = false;               // the capture was replayed and the session ended
  std::string error;             // why not, when !ok
  int status = 1;                // the program's exit status, when !ok
  std::uint64_t bytesReplayed = 0;
  std::uint64_t bytesTransmitted = 0;  // written by the engine, dropped
  std::uint64_t virtualMs = 0;   // virtual time from the start to the end of the session
  bool stateUnsaved = false;     // station state could not be written (the log says what)
};

// Replays opts.capture with the configuration in ini (CORVAN.INI), reporting
// through sink. The current directory is the satellite's afterwards, as in
// the program.
ReplayResult replayCapture(const ReplayOptions& opts, const platform::Profile& ini, EngineSink& sink);

// The default start time for a capture (see ReplayOptions::startTime);
// bytesPerSecond is the line speed in bytes.
std::uint32_t captureStartTime(const std::filesystem::path& capture, double bytesPerSecond);

// The satellite a capture belongs to when none is named (see ReplayOptions).
std::string satelliteForCapture(const platform::Profile& ini, const std::filesystem::path& capture);

}  // namespace corvan::engine::app
