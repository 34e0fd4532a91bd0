// SPDX-License-Identifier: GPL-3.0-or-later
// A station home of its own for a fuzz target that runs the engine: a
// scratch folder, named in CORVAN_HOME and CORVAN_RUNTIME, and removed when
// the process ends (at the end of a fuzzing run or a corpus replay; a crash
// keeps it for the post-mortem). It lies in memory (/dev/shm) where there is
// one: every input writes, renames and removes a dozen files, and on a disk
// those calls took most of each input's time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace corvan::fuzz {

class ScratchHome {
 public:
  explicit ScratchHome(std::string_view prefix) {
    std::string tmpl = (scratchParent() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ec;
    std::filesystem::current_path(m_started, ec);
    std::filesystem::remove_all(m_root, ec);
  }
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  // The folder the process started in: a session changes into the
  // satellite folder, while the fuzzer names its own files relative to here.
  const std::filesystem::path& startedIn() const { return m_started; }

 private:
  static std::filesystem::path scratchParent() {
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path m_started = std::filesystem::current_path();
  std::filesystem::path m_root;
};

// Puts the working folder back when one input is done.
class BackToStart {
 public:
  explicit BackToStart(const ScratchHome& home) : m_home(home) {}
  ~BackToStart() {
    std::error_code ec;
    std::filesystem::current_path(m_home.startedIn(), ec);
  }

 private:
  const ScratchHome& m_home;
};

}  // namespace corvan::fuzz
