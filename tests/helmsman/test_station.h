// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration folder of its own for one test: CORVAN.INI with the
// station of the reference passes, and CORVAN.KEP holding the sample keps.
#pragma once

#include <corvan/platform/profile.h>
#include <corvan/shared/keps_store.h>
#include <corvan/updater/verbose_keps.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvan::helmsman::fixture {

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TestStation {
 public:
  TestStation() {
    std::string t = (std::filesystem::temp_directory_path() / "helmsman_XXXXXX").string();
    m_dir = ::mkdtemp(t.data());
    platform::Profile ini = this->ini();
    ini.writeString("General", "Corvan Directory", m_dir.string());
    ini.writeString("Station", "Latitude", "52.37");
    ini.writeString("Station", "Longitude", "4.89");
    ini.writeString("Station", "Height", "10");
    shared::KepsStore store = shared::newKepsStore();
    int slot = 0;
    for (const auto& r : updater::parseVerboseKeps(
             readText(std::filesystem::path(CORVAN_TEST_DATA_DIR) / "keps" / "verbose-week1.txt")))
      store[slot++] = r;
    shared::writeKepsStoreFile(m_dir / "CORVAN.KEP", store);
  }
  ~TestStation() { std::filesystem::remove_all(m_dir); }
  TestStation(const TestStation&) = delete;
  TestStation& operator=(const TestStation&) = delete;

  const std::filesystem::path& dir() const { return m_dir; }
  // Makes the folder this process's config folder, with a runtime folder of
  // its own inside (the program bus, Skybus's sockets).
  void becomeHome() const {
    const auto runtime = m_dir / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("CORVAN_HOME", m_dir.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", runtime.c_str(), 1);
  }
  platform::Profile ini() const { return platform::Profile(m_dir / "CORVAN.INI"); }

 private:
  std::filesystem::path m_dir;
};

// 1994-12-07 00:00:00 UTC, the start of the reference window.
inline constexpr double kReferenceStart = 786758400.0;

}  // namespace corvan::helmsman::fixture
