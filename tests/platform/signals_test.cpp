// SPDX-License-Identifier: GPL-3.0-or-later
// A SIGTERM that arrives while a program is still starting (before its
// window exists) must not kill it: it waits and closes the window once the
// event loop runs.
#include <corvan/platform/signals.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <csignal>

namespace corvan::platform {
namespace {

TEST(CloseSignals, ASignalCaughtDuringStartUpClosesOnceTheLoopRuns) {
  int argc = 1;
  char name[] = "signals_test";
  char* argv[] = {name, nullptr};
  catchCloseSignals();
  // Arrives before anything listens: the default action would end the test.
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGINT), 0);

  QCoreApplication app(argc, argv);
  QObject window;
  int closes = 0;
  closeOnSignals(&window, [&] {
    ++closes;
    app.quit();
  });
  QTimer::singleShot(5000, &app, [&] { app.exit(1); });
  EXPECT_EQ(app.exec(), 0);
  // Both signals were pending; one wake-up drains them into one close.
  EXPECT_EQ(closes, 1);

  // A later signal closes again.
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace corvan::platform
