// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as CORVAN.INI: reads never fail or crash, a write followed by a
// read gives back what was written, whatever the rest of the file holds, and
// reads under a hold agree with the file read afresh.
#include <corvan/platform/profile.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "scratch_home.h"

namespace {
const std::string& scratchFile() {
  static const corvan::fuzz::ScratchHome home("cvfp");
  static const std::string path = (home.root() / "CORVAN.INI").string();
  return path;
}

// The input becomes the file's whole contents.
bool writeInput(const std::string& file, const uint8_t* data, size_t size) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && done == size;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = scratchFile();
  if (!writeInput(file, data, size)) std::abort();
  corvan::platform::Profile p(file);
  const char* sections[] = {"General", "Satellite 1", "TAVO", ""};
  const char* keys[] = {"Satellites", "Name", "Callsign", ""};
  std::vector<std::string> held[std::size(sections)];
  bool wrote = false;
  {
    // The reads come from one reading of the file, as a program reads its
    // settings; the file is read afresh below to check them.
    const auto hold = p.hold();
    for (const char* s : sections) {
      for (const char* k : keys) {
        int v = p.getInt(s, k, 12345);
        if (v != 12345 && (v < -32768 || v > 32767)) std::abort();
        if (p.getString(s, k, "default", 11).size() > 11) std::abort();
      }
      for (const auto& k : p.keys(s)) {
        if (!p.hasKey(s, k)) std::abort();
      }
    }
    wrote = p.writeString("Satellite 1", "Name", "AO-16");
    if (wrote && p.getString("satellite 1", "NAME", "", 99) != "AO-16") std::abort();
    for (std::size_t i = 0; i < std::size(sections); ++i) held[i] = p.keys(sections[i]);
  }
  // The held text was the file as it was read and then written: a new hold
  // reads it afresh.
  {
    const auto again = p.hold();
    for (std::size_t i = 0; i < std::size(sections); ++i)
      if (p.keys(sections[i]) != held[i]) std::abort();
    if (wrote && p.getString("SATELLITE 1", "name", "", 99) != "AO-16") std::abort();
  }
  p.writeString("Satellite 1", "Name", std::nullopt);
  return 0;
}
