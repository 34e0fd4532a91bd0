// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/qt_timers.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

namespace corvan::platform {
namespace {

// Runs the Qt timers on a real event loop and counts expiries over a fixed stretch of time, so the
// checks on the repeating timer use a range instead of an exact number.
TEST(QtTimersTest, FiresRestartsAndKillsOnTheEventLoop) {
  int argc = 1;
  char name[] = "qt_timers_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtTimers timers;
  std::vector<int> fired;
  timers.setCallback([&](int id) {
    fired.push_back(id);
    if (id == 101) timers.kill(101);  // one-shot by hand from its own expiry
  });
  ASSERT_TRUE(timers.start(101, 10));
  ASSERT_TRUE(timers.start(104, 20));
  ASSERT_TRUE(timers.start(104, 30));  // restarted with a new period
  EXPECT_EQ(timers.period(104), 30u);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) app.processEvents(QEventLoop::AllEvents, 5);
  EXPECT_FALSE(timers.isRunning(101));
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 101), 1);
  auto n104 = std::count(fired.begin(), fired.end(), 104);
  // At 30 ms, about 6 expiries fit into 200 ms. The lower bound leaves room for a slow machine;
  // the upper one would catch the old 20 ms period, which gives about 10.
  EXPECT_GE(n104, 3);
  EXPECT_LE(n104, 7);
  timers.kill(104);
  timers.kill(7);  // never started: ignored
  fired.clear();
  clock.restart();
  while (clock.elapsed() < 80) app.processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(fired.empty());
}

}  // namespace
}  // namespace corvan::platform
