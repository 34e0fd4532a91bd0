// SPDX-License-Identifier: GPL-3.0-or-later
// What the engine's window tests share: the test program's application and
// a scratch config home.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace corvan::engine::test {

// Makes the application on first use, on the offscreen platform unless the
// caller chose one: no display is needed, however the test is started.
inline void ensureApp() {
  static int argc = 1;
  static char name[] = "tavo";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!qApp) new QApplication(argc, argv);
}

// A fixture whose SetUp calls makeHome: the application, and a fresh folder
// from a mkdtemp template as $CORVAN_HOME with the runtime folder inside.
// TearDown puts the current directory back and removes the folder.
class WindowHomeTest : public ::testing::Test {
 protected:
  void makeHome(std::string tmpl) {
    ensureApp();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
    m_cwd = std::filesystem::current_path();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(m_cwd, ec);
    std::filesystem::remove_all(m_root, ec);
  }

  std::filesystem::path m_root, m_cwd;
};

}  // namespace corvan::engine::test
