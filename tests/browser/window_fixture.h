// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's window tests share: one offscreen application per test
// program, and a scratch station folder for the window to open.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store_fixture.h"

namespace corvan::browser::fixture {

// The test program's application, on the offscreen platform unless the
// caller chose one; name is the program name it is made with (the first
// call's name holds).
inline QApplication& offscreenApp(const char* name) {
  // Window tests run without a display, whichever way ctest is started.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  // Never destroyed: Qt's own statics must outlive it at exit.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A fresh folder (freshFolder(tag)) with the runtime folder "run" as
// $CORVAN_RUNTIME and a satellite folder "sat"; the test writes CORVAN.INI
// at `ini`. At the end the current directory is put back and the folder
// removed.
struct StationFolder {
  explicit StationFolder(const std::string& tag)
      : root(freshFolder(tag)), sat(root / "sat"), ini(root / "CORVAN.INI"), saved(std::filesystem::current_path()) {
    std::filesystem::create_directories(root / "run");
    ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    std::filesystem::create_directories(sat);
  }
  ~StationFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
    std::filesystem::remove_all(root, ec);
  }
  StationFolder(const StationFolder&) = delete;
  StationFolder& operator=(const StationFolder&) = delete;

  std::filesystem::path root, sat, ini, saved;
};

}  // namespace corvan::browser::fixture
