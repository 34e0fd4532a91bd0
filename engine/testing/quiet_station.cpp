// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/quiet_station.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace corvan::engine::doubles {

ScratchFolder::ScratchFolder(std::string tmpl) {
  // mkdtemp replaces the X's in tmpl itself, so tmpl then holds the real folder name.
  if (::mkdtemp(tmpl.data())) m_root = tmpl;
  std::error_code ec;
  m_oldCwd = std::filesystem::current_path(ec);
  std::filesystem::current_path(m_root);
  ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The process leaves the folder before it is removed. The error_code overloads keep filesystem
  // errors from throwing out of the destructor.
  std::filesystem::current_path(m_oldCwd, ec);
  std::filesystem::remove_all(m_root, ec);
}

void ScratchFolder::clear() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(m_root, ec))
    if (e.path().filename() != "run") std::filesystem::remove_all(e.path(), ec);
}

QuietStation::QuietStation(platform::Profile ini, std::uint32_t start, ReceptionHooks* reception,
                           RequestHooks* requests, ServiceHooks* services)
    : timers(start), engine(EngineWiring{sink, host, timers, timers, std::move(ini), {}, reception, requests, services}) {}

}  // namespace corvan::engine::doubles
