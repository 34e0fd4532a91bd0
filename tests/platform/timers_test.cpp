// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/timers.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvan::platform {
namespace {

using Fired = std::vector<std::pair<std::uint64_t, int>>;  // (time, id)

// Drives timers by a virtual clock that moves only when a test advances it, so firing times can be
// compared exactly. The callback records the current virtual time with the id, which shows that
// the clock stands at each due time while that timer fires. Timers repeat until killed, and the
// callback may start or kill timers during an advance.
TEST(VirtualTimersTest, FireInTimeOrderWithTiesById) {
  VirtualTimers t;
  Fired fired;
  t.setCallback([&](int id) { fired.emplace_back(t.nowMs(), id); });
  t.start(105, 300);
  t.start(101, 200);
  t.start(104, 100);
  t.advance(650);
  EXPECT_EQ(fired, (Fired{{100, 104}, {200, 101}, {200, 104}, {300, 104}, {300, 105},
                          {400, 101}, {400, 104}, {500, 104}, {600, 101}, {600, 104},
                          {600, 105}}));
  EXPECT_EQ(t.nowMs(), 650u);
  fired.clear();
  t.advance(49);
  EXPECT_TRUE(fired.empty());
  // 650 + 49 stops at 699, one short of the next expiry of 104; this last millisecond reaches 700.
  t.advance(1);
  EXPECT_EQ(fired, (Fired{{700, 104}}));
}

TEST(VirtualTimersTest, RestartKillAndCallbackChanges) {
  VirtualTimers t;
  Fired fired;
  t.setCallback([&](int id) {
    fired.emplace_back(t.nowMs(), id);
    if (id == 1) {
      t.kill(1);        // one-shot by hand, as the link code does
      t.start(2, 50);   // and arms the next step
    }
    if (id == 2) t.kill(3);
  });
  t.start(3, 60);
  t.start(1, 100);
  t.advance(40);
  t.start(1, 100);  // restart: due 140 now, not 100
  t.advance(200);
  // Timer 1 fires at 140 and arms 2 for 190. That expiry kills 3, which was next due at 240, so
  // only 2 fires then.
  EXPECT_EQ(fired, (Fired{{60, 3}, {120, 3}, {140, 1}, {180, 3}, {190, 2}, {240, 2}}));
  EXPECT_FALSE(t.isRunning(1));
  EXPECT_FALSE(t.isRunning(3));
  EXPECT_EQ(t.period(2), 50u);
  EXPECT_EQ(t.period(1), 0u);
  t.kill(42);  // not running: ignored
  fired.clear();
  t.fireNow(2);
  t.fireNow(1);
  // fireNow runs the callback without moving the clock, and does nothing for timer 1, which is
  // stopped.
  EXPECT_EQ(fired, (Fired{{240, 2}}));
}

TEST(VirtualTimersTest, UnixTimeFollowsVirtualClock) {
  VirtualTimers t(1700000000u);
  EXPECT_EQ(t.unixTime(), 1700000000u);
  t.advance(2999);
  // Only whole seconds count: 2999 ms adds 2.
  EXPECT_EQ(t.unixTime(), 1700000002u);
}

TEST(SystemClockTest, MonotonicAndNearWallClock) {
  SystemClock c;
  auto a = c.nowMs();
  auto b = c.nowMs();
  EXPECT_LE(a, b);
  EXPECT_GT(c.unixTime(), 1600000000u);
}

}  // namespace
}  // namespace corvan::platform
