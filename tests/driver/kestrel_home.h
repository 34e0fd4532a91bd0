// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch config folder per test with its own kestrel.ini, so tests never
// read or write the user's settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace corvan::kestrel::test {

class KestrelHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = "/tmp/kestrel-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  std::filesystem::path ini() const { return m_root / "kestrel.ini"; }
  void writeIni(const std::string& text) const {
    std::ofstream out(ini(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string readIni() const {
    std::ifstream in(ini(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_root;
};

}  // namespace corvan::kestrel::test
