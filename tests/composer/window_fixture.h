// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's window tests share one application for the whole test
// program, on the offscreen platform unless the caller chose one.
#pragma once

#include <QApplication>

namespace corvan::composer::testing {

inline QApplication& app() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quill_window_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics must outlive it at exit.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

}  // namespace corvan::composer::testing
