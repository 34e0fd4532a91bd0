// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch folder per test that stands in for the config and runtime
// folders, so tests never touch the user's own CORVAN.INI or bus.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace corvan::platform::test {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = "/tmp/cvt-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    std::filesystem::create_directories(home());
    ::setenv("CORVAN_HOME", home().c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_root, ec);
  }
  std::filesystem::path root() const { return m_root; }
  std::filesystem::path home() const { return m_root / "home"; }

  static void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_root;
};

}  // namespace corvan::platform::test
