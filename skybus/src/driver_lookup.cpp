// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver_lookup.h"

#include <dlfcn.h>

#include <system_error>

namespace corvan::skybus {

// Turns a driver name into the file paths to try: "kestrel" with the folders /a and /b gives
// /a/libkestrel.so, /b/libkestrel.so and then libkestrel.so, where the folders normally come from
// searchDirs.
std::optional<std::vector<std::string>> driverCandidates(std::string_view name,
                                                         const std::vector<std::filesystem::path>& dirs) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) return std::vector<std::string>{std::string(name)};
  // A leading dot is refused here because the character check below would let it through.
  if (name.front() == '.') return std::nullopt;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return std::nullopt;
  }
  const std::string file = "lib" + std::string(name) + ".so";
  std::vector<std::string> out;
  for (const auto& dir : dirs)
    if (!dir.empty()) out.push_back((dir / file).string());
  out.push_back(file);
  return out;
}

std::vector<std::filesystem::path> searchDirs() {
  std::vector<std::filesystem::path> dirs;
  // The function's own address leads dladdr to the library that contains this code.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&searchDirs), &info) != 0 && info.dli_fname)
    dirs.push_back(std::filesystem::path(info.dli_fname).parent_path());
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When program and library share a folder it is listed once, so no file is tried twice.
  if (!ec && (dirs.empty() || exe.parent_path() != dirs.front())) dirs.push_back(exe.parent_path());
  return dirs;
}

}  // namespace corvan::skybus
