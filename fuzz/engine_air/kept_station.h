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

}  // namespace corvan::robust
