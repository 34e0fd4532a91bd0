// SPDX-License-Identifier: GPL-3.0-or-later
// The whole receive path of a running station: KISS bytes from the TNC go
// through the receiver, the AX.25 dispatch, directory and file reception,
// broadcast responses, queue announcements, the connected-mode link and the
// FTL0 uploader, with reception writing into a scratch satellite folder and
// the engine's timers firing between inputs.
//
// One station runs for the whole fuzzing run (KeptStation) and every input is
// one pass of it: the pass starts as a new session on an empty folder
// starts, and ends as a session ends, saving what the input left. Start-up,
// settings, port and TNC set-up are the files target's concern; here they
// are done once, so an input costs its own frames.
//
// Input: byte 0 holds options (bit 0: a message waits for upload, so the
// engine connects and FTL0 runs). The rest is a list of records:
//   0x00..0x7F  n: the next n+1 bytes arrive from the TNC
//   0x80..0xFF  t: (t & 0x7F) * 250 ms pass (at most 20 minutes in all;
//               later time records are skipped)
// After the last record a minute passes and the pass ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include <unistd.h>

#include "kept_station.h"
#include "scratch_home.h"

namespace {

// A pass is ten minutes, and an input twice that at most: a fuzzing run of
// millions of inputs keeps the station's clock far from any wrap.
constexpr std::uint64_t kMaxPassMs = 20 * 60 * 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const corvan::fuzz::ScratchHome home("cvfa");
  static corvan::robust::KeptStation station(home.root());
  if (size == 0) return 0;
  const corvan::fuzz::BackToStart back(home);
  corvan::robust::StationRig& rig = station.ready();
  if (data[0] & 1) corvan::robust::queueSmallMessage(rig.satelliteDir());
  rig.beginPass();

  std::uint64_t passed = 0;
  std::size_t at = 1;
  while (at < size && rig.passesPossible()) {
    const std::uint8_t record = data[at++];
    if (record & 0x80) {
      const std::uint64_t ms = static_cast<std::uint64_t>(record & 0x7F) * 250;
      if (passed + ms > kMaxPassMs) continue;
      passed += ms;
      rig.advance(ms);
      continue;
    }
    const std::size_t n = std::min<std::size_t>(record + 1u, size - at);
    rig.feed(std::span(data + at, n));
    at += n;
  }
  rig.advance(60'000);
  if (rig.passesPossible()) rig.endPass();
  return 0;
}
