// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as CORVAN.INI: reads never fail or crash, and a write followed by
// a read gives back what was written, whatever the rest of the file holds.
#include <corvan/platform/profile.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch_home.h"

namespace {
const std::string& scratchFile() {
  static const corvan::fuzz::ScratchHome home("cvfp");
  static const std::string path = (home.root() / "CORVAN.INI").string();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = scratchFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  corvan::platform::Profile p(file);
  const char* sections[] = {"General", "Satellite 1", "TAVO", ""};
  const char* keys[] = {"Satellites", "Name", "Callsign", ""};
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
  if (p.writeString("Satellite 1", "Name", "AO-16")) {
    if (p.getString("satellite 1", "NAME", "", 99) != "AO-16") std::abort();
  }
  p.writeString("Satellite 1", "Name", std::nullopt);
  return 0;
}
