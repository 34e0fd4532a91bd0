// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch folders for the robustness tests: a config home with the runtime
// folder inside it, removed again at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <corvan/satsim/file_store.h>

namespace corvan::robust {

class Scratch {
 public:
  Scratch();  // makes /tmp/cvr-XXXXXX, points CORVAN_HOME and CORVAN_RUNTIME into it
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& root() const { return m_root; }

 private:
  std::filesystem::path m_root, m_oldCwd;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p);
void writeBytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes);
std::string hex(std::uint32_t v);
// The satellite's file as the station must hold it: "%lX.DL" in sat.
std::filesystem::path downloadPath(const std::filesystem::path& sat, std::uint32_t number);

}  // namespace corvan::robust
