// SPDX-License-Identifier: GPL-3.0-or-later
// One station for a whole fuzzing run: started once, and for every input a
// pass on emptied folders (StationRig::beginPass and endPass), so that an
// input costs its own work and not a start-up. A station whose session or
// port an input ended is started afresh for the next input.
#pragma once

#include <filesystem>
#include <memory>

#include "station_rig.h"

namespace corvan::robust {

class KeptStation {
 public:
  explicit KeptStation(std::filesystem::path root) : m_root(std::move(root)) {}

  // The station with its folders emptied and no pass running; the working
  // folder is its satellite folder (as in a session).
  StationRig& ready();

 private:
  void restart();

  std::filesystem::path m_root;
  std::unique_ptr<StationRig> m_rig;
};

// A small message as the composer leaves it, queued as REPLY.OUT in `sat`:
// the file header is the uploader's concern, the bytes after it are opaque.
// The air target queues it when an input asks for an upload, and the seed
// passes that upload record a station that queued the same.
void queueSmallMessage(const std::filesystem::path& sat);

}  // namespace corvan::robust
