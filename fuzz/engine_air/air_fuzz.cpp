// SPDX-License-Identifier: GPL-3.0-or-later
// The whole receive path of a running station: KISS bytes from the TNC go
// through the receiver, the AX.25 dispatch, directory and file reception,
// broadcast responses, queue announcements, the connected-mode link and the
// FTL0 uploader, with reception writing into a scratch satellite folder and
// the engine's timers firing between inputs.
//
// Input: byte 0 holds options (bit 0: a message waits for upload, so the
// engine connects and FTL0 runs). The rest is a list of records:
//   0x00..0x7F  n: the next n+1 bytes arrive from the TNC
//   0x80..0xFF  t: (t & 0x7F) * 250 ms pass
// After the last record a minute passes and the program ends as WM_CLOSE
// ends it, so the end-of-session saving runs on whatever the input left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include <unistd.h>

#include "scratch_home.h"
#include "station_rig.h"

namespace {

// A small message as the composer leaves it: the file header is the
// uploader's concern, the bytes after it are opaque.
void queueMessage(const std::filesystem::path& sat) {
  static const std::uint8_t message[] = {0xAA, 0x55, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         'H',  'i',  '\r', '\n'};
  std::ofstream(sat / "REPLY.OUT", std::ios::binary).write(reinterpret_cast<const char*>(message), sizeof message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const corvan::fuzz::ScratchHome home("cvfa");
  const std::filesystem::path& root = home.root();
  const corvan::fuzz::BackToStart back(home);
  if (size == 0) return 0;
  std::error_code ec;
  std::filesystem::remove_all(root / "sat", ec);

  corvan::robust::RigOptions options;
  options.root = root;
  options.keepLines = 0;
  corvan::robust::StationRig rig(options);
  if (data[0] & 1) queueMessage(rig.satelliteDir());
  rig.start();

  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t record = data[at++];
    if (record & 0x80) {
      rig.advance(static_cast<std::uint64_t>(record & 0x7F) * 250);
      continue;
    }
    const std::size_t n = std::min<std::size_t>(record + 1u, size - at);
    rig.feed(std::span(data + at, n));
    at += n;
  }
  rig.advance(60'000);
  rig.close();
  return 0;
}
