// SPDX-License-Identifier: GPL-3.0-or-later
// One scratch config folder per process with a kestrel.ini for the emulated
// card: the driver reads it once, when Skybus first loads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace corvan::testprogs::test {

class DriverHome : public ::testing::Environment {
 public:
  explicit DriverHome(std::string ini) : m_ini(std::move(ini)) {}
  void SetUp() override {
    std::string tmpl = "/tmp/testprogs-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    // Skybus's host sockets go with the folder.
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
    std::ofstream(m_root / "kestrel.ini") << m_ini;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

 private:
  std::string m_ini;
  std::filesystem::path m_root;
};

}  // namespace corvan::testprogs::test
