// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder as config home (CORVAN.INI) and runtime folder, with the
// satellite directory "sat" inside it as the current directory while the
// test runs; removed again at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

namespace corvan::engine::test {

class ScratchDir {
 public:
  // tmpl is a mkdtemp template; withSuite also makes a "suite" folder
  // beside "sat" for the suite's own files.
  explicit ScratchDir(std::string tmpl = "/tmp/cve-XXXXXX", bool withSuite = false) {
    if (::mkdtemp(tmpl.data())) m_root = tmpl;
    m_oldCwd = std::filesystem::current_path();
    std::filesystem::create_directories(m_root / "sat");
    if (withSuite) std::filesystem::create_directories(m_root / "suite");
    std::filesystem::current_path(m_root / "sat");
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(m_oldCwd, ec);
    std::filesystem::remove_all(m_root, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path ini() const { return m_root / "CORVAN.INI"; }
  std::filesystem::path sat() const { return m_root / "sat"; }
  std::filesystem::path suite() const { return m_root / "suite"; }
  static void write(const std::filesystem::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path m_root, m_oldCwd;
};

}  // namespace corvan::engine::test
