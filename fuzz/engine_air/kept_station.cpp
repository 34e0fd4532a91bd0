// SPDX-License-Identifier: GPL-3.0-or-later
#include "kept_station.h"

#include <cstdint>
#include <fstream>
#include <system_error>

#include "config/default_equations.h"

namespace corvan::robust {

StationRig& KeptStation::ready() {
  if (!m_rig || !m_rig->passesPossible()) restart();
  std::error_code ec;
  std::filesystem::current_path(m_rig->satelliteDir(), ec);
  m_rig->emptyFolders();
  return *m_rig;
}

void KeptStation::restart() {
  m_rig.reset();
  std::error_code ec;
  std::filesystem::remove_all(m_root / "sat", ec);
  RigOptions options;
  options.root = m_root;
  options.keepLines = 0;
  // A station as `tavo --init` makes it, with its selection equations: the
  // entries it hears are wished for, so the fill policy asks for them.
  engine::writeDefaultEquations(m_root, options.station);
  // Its logs of what it heard on, as an operator keeps them.
  options.satelliteKeys = "Log KISS=1\nLog Telemetry=1\n";
  m_rig = std::make_unique<StationRig>(options);
  m_rig->start();
  m_rig->advance(3000);  // the TNC's set-up runs on timers
  m_rig->endPass();
}

void queueSmallMessage(const std::filesystem::path& sat) {
  static const std::uint8_t message[] = {0xAA, 0x55, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         'H',  'i',  '\r', '\n'};
  std::ofstream(sat / "REPLY.OUT", std::ios::binary).write(reinterpret_cast<const char*>(message), sizeof message);
}

}  // namespace corvan::robust
