// SPDX-License-Identifier: GPL-3.0-or-later
// Scratch folders for the display tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace corvan::display::test {

// Gives a test an empty folder under the system's temporary directory and reads and writes files
// there byte for byte. The process id in the name keeps test programs running side by side apart,
// and leftovers are cleared before the folder is made.
inline std::filesystem::path freshFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("lectern-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace corvan::display::test
