// SPDX-License-Identifier: GPL-3.0-or-later
// Weeks alone: the KISS log starts a new file each hour, old logs and the
// pieces of files not heard for a month are removed and logged, and nothing
// else is touched.
#include <utime.h>

#include <corvan/shared/request_table.h>

#include "broadcast/request_table.h"
#include "core/timer_ids.h"
#include "engine_fixture.h"
#include "link/housekeeping.h"

namespace corvan::engine::test {
namespace {

class HousekeepingTest : public EngineTest {
 protected:
  // A file in the satellite folder last changed `days` ago (engine time).
  void file(const std::string& name, double days) {
    ScratchDir::write(dir.sat() / name, "x");
    const auto t = static_cast<time_t>(engine->now() - static_cast<std::uint32_t>(days * 86400));
    utimbuf times{t, t};
    ASSERT_EQ(::utime((dir.sat() / name).c_str(), &times), 0);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.sat() / name); }
};

TEST_F(HousekeepingTest, OldLogsAndStalePartialsGoWithALineNothingElse) {
  startWith(baseIni("TNC Type=8\n"));
  for (const char* n : {"26010100.KSS", "26010101.tlm", "1A2.ACT", "1A2.HOL", "1A3.HOL", "3C.ACT"}) file(n, 40);
  for (const char* n : {"26020100.KSS", "1B0.ACT"}) file(n, 5);                 // young
  for (const char* n : {"TAVO.LOG", "1A4.DL", "NOTES.KSS", "2601010.KSS", "XYZ.ACT"}) file(n, 40);  // not ours to go
  file("1B0.HOL", 40);  // its .ACT was heard lately: the pair stays

  EXPECT_EQ(removeOldLogs(*engine, engine->now(), 14), 2);
  EXPECT_EQ(removeStalePartials(*engine, engine->now(), 30), 3);
  for (const char* gone : {"26010100.KSS", "26010101.tlm", "1A2.ACT", "1A2.HOL", "1A3.HOL", "3C.ACT"})
    EXPECT_FALSE(exists(gone)) << gone;
  for (const char* kept : {"26020100.KSS", "1B0.ACT", "1B0.HOL", "TAVO.LOG", "1A4.DL", "NOTES.KSS", "2601010.KSS",
                           "XYZ.ACT"})
    EXPECT_TRUE(exists(kept)) << kept;
  EXPECT_TRUE(sink.logged("Removed 2 log files older than 14 days"));
  EXPECT_TRUE(sink.logged("Removed the partial download of file 1A2, not heard for 30 days"));
  EXPECT_TRUE(sink.logged("Removed the partial download of file 3C, not heard for 30 days"));
  // 0 keeps everything.
  file("1C0.ACT", 400);
  EXPECT_EQ(removeStalePartials(*engine, engine->now(), 0), 0);
  EXPECT_TRUE(exists("1C0.ACT"));
}

TEST_F(HousekeepingTest, APartialOfAFileTheSatelliteDoesNotHaveGoesAtOnce) {
  startWith(baseIni("TNC Type=8\n"));
  ASSERT_TRUE(obtainRequestTable(*engine));
  SetRequestStatus(*engine, 0x1D0, shared::request_status::kError);
  SetRequestStatus(*engine, 0x1D1, shared::request_status::kMine);
  file("1D0.ACT", 0.1);
  file("1D0.HOL", 0.1);
  file("1D1.ACT", 0.1);
  EXPECT_EQ(removeStalePartials(*engine, engine->now(), 30), 1);
  EXPECT_FALSE(exists("1D0.ACT"));
  EXPECT_FALSE(exists("1D0.HOL"));
  EXPECT_TRUE(exists("1D1.ACT"));
  EXPECT_TRUE(sink.logged("Removed the partial download of file 1D0, not on the satellite"));
}

TEST_F(HousekeepingTest, TheSettingsAndTheHourlySweepFromThePollTimer) {
  startWith(baseIni("TNC Type=8\n", "Keep Partial=2\n", "[TAVO]\nKeep Logs=1\n"));
  file("26010100.KSS", 1.5);
  file("1A2.HOL", 1.5);
  timers.advance(3000);  // the first poll of the session looks
  EXPECT_FALSE(exists("26010100.KSS")) << "[TAVO] Keep Logs=1";
  EXPECT_TRUE(exists("1A2.HOL")) << "[Satellite 1] Keep Partial=2 overrides the default";
  file("1A3.HOL", 3);
  timers.advance(3000);
  EXPECT_TRUE(exists("1A3.HOL")) << "once an hour";
  timers.advance(3600 * 1000);
  EXPECT_FALSE(exists("1A3.HOL"));
}

// A test run sets how often the engine looks, so a soak of minutes sees it.
TEST_F(HousekeepingTest, ATestRunSetsThePeriodBetweenLooks) {
  startWith(baseIni("TNC Type=8\n", "", "[TAVO]\nHousekeeping Seconds=60\n"));
  timers.advance(3000);
  file("1A3.HOL", 40);
  timers.advance(30 * 1000);
  EXPECT_TRUE(exists("1A3.HOL")) << "not yet a minute";
  timers.advance(30 * 1000);
  EXPECT_FALSE(exists("1A3.HOL"));
}

TEST_F(HousekeepingTest, TheKissLogStartsAFileEachHour) {
  startWith(baseIni("TNC Type=8\n", "Log KISS=1\n"));
  ASSERT_NE(engine->kiss.log, nullptr);
  const std::string first = engine->kiss.logName;
  receive(kissFrame(ax25Frame("QST-1", "SAT1-11", 0xBB, bytesOf("one"))));
  // To the next hour: the frames after it go into the next file.
  const std::uint32_t toNextHour = 3600 - engine->now() % 3600;
  timers.advance(static_cast<std::uint64_t>(toNextHour) * 1000 + 3000);
  const std::string second = engine->kiss.logName;
  ASSERT_NE(second, first);
  receive(kissFrame(ax25Frame("QST-1", "SAT1-11", 0xBB, bytesOf("two"))));
  onClose(*engine);
  timers.advance(5000);
  const std::string a = ScratchDir::read(dir.sat() / first), b = ScratchDir::read(dir.sat() / second);
  EXPECT_NE(a.find("one"), std::string::npos);
  EXPECT_EQ(a.find("two"), std::string::npos);
  EXPECT_NE(b.find("two"), std::string::npos);
}

}  // namespace
}  // namespace corvan::engine::test
