// SPDX-License-Identifier: GPL-3.0-or-later
// An engine with nothing outside it, for benches and fuzzers that drive it
// in memory, and the scratch folder such a station keeps its files in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <corvan/platform/profile.h>
#include <corvan/platform/timers.h>

#include "core/engine.h"
#include "testing/null_host.h"

namespace corvan::engine::doubles {

// A fresh folder from a mkdtemp template (for example "/tmp/cvb-XXXXXX"),
// made the current directory, with the runtime folder for shared blocks
// ($CORVAN_RUNTIME) inside it. At the end the process goes back to the
// directory it came from and the folder is removed.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string tmpl);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  // Removes everything in the folder but the runtime folder.
  void clear();

 private:
  std::filesystem::path m_root, m_oldCwd;
};

// The engine on a null sink and host and virtual timers that start at unix
// time `start`, reading the given CORVAN.INI; hooks left nullptr take the
// engine's do-nothing defaults. No port is open.
struct QuietStation {
  explicit QuietStation(platform::Profile ini, std::uint32_t start = 1'000'000'000u,
                        ReceptionHooks* reception = nullptr, RequestHooks* requests = nullptr,
                        ServiceHooks* services = nullptr);

  NullSink sink;
  NullHost host;
  platform::VirtualTimers timers;
  Engine engine;
};

}  // namespace corvan::engine::doubles
