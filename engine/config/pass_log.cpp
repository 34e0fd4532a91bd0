// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/pass_log.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include <corvan/platform/paths.h>

#include "core/engine.h"

namespace corvan::engine {

// Reports on a pass from counters that live in several parts of the Engine. passCounters copies
// them, clearPassStatistics sets the same ones to zero, and WritePassRecord appends a text record
// to the log in the given directory. The record reads the live counters, so it has to be written
// before they are cleared. Clearing leaves the pass start, the last-heard time and the totals
// behind the efficiency figure alone.
PassCounters passCounters(const Engine& engine) {
  PassCounters c;
  c.totalReceived = engine.kiss.received;
  c.fileBroadcast = engine.broadcast.files.fileBytes;
  c.fileUsed = engine.broadcast.files.fileDataTotal;
  c.dirBroadcast = engine.broadcast.directory.dirBytes;
  c.dirUsed = engine.broadcast.directory.storeTotal;
  c.broadcast = engine.ax25.broadcastTotal;
  c.overruns = engine.serial.overruns;
  c.badSmack = engine.kiss.badSmackFrames;
  return c;
}

void clearPassStatistics(Engine& engine) {
  engine.kiss.received = 0;
  engine.broadcast.files.fileBytes = 0;
  engine.broadcast.files.fileDataTotal = 0;
  engine.broadcast.directory.dirBytes = 0;
  engine.broadcast.directory.storeTotal = 0;
  engine.ax25.broadcastTotal = 0;
  engine.serial.overruns = 0;
  engine.kiss.badSmackFrames = 0;
}

int averageBps(const Engine& engine) {
  // The first time is unsigned seconds, the last-heard time signed; both are
  // real times once a frame was heard.
  const std::int64_t span = static_cast<std::int64_t>(engine.core.lastFrameHeard) -
                            static_cast<std::int64_t>(engine.ax25.passStart);
  // Also keeps the division below from dividing by zero. 12000 received over 600 seconds gives 20;
  // fractions are dropped.
  if (span <= 0) return 0;
  return static_cast<int>(engine.kiss.received / static_cast<std::uint64_t>(span));
}

std::optional<int> passEfficiency(const Engine& engine) {
  const Ax25State& a = engine.ax25;
  // Unsigned subtraction stays right when a counter wraps past 32 bits between the first and the
  // latest value.
  const std::uint32_t heard = a.previousTotal - a.firstTotal;
  const std::uint32_t sent = a.previousCount - a.firstCount;
  if (heard == 0 || sent == 0) return 0;
  // A share above 100 percent makes no sense, so there is no figure at all, which the text form
  // shows as "n/a". Nothing heard is a plain 0.
  if (heard > sent) return std::nullopt;
  // Widened first, as heard * 100 would overflow 32 bits from about 43 million on. 750 of 1000
  // gives 75.
  return static_cast<int>(static_cast<std::uint64_t>(heard) * 100 / sent);
}

std::string passEfficiencyText(const Engine& engine) {
  const auto percent = passEfficiency(engine);
  return percent ? format("%3d", *percent) : std::string("n/a");
}

// Gives local time in the form "09:05:03 07 Mar 2024", with English month names whatever the
// locale, or an empty string when the time cannot be converted.
std::string localClockText(std::uint32_t unixTime) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  char out[40];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d %02d %s %04d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900);
  return out;
}

bool WritePassRecord(Engine& engine, const std::filesystem::path& dir) {
  // A pass start of 0 means no pass to record, and no log file is created for it.
  if (engine.ax25.passStart == 0) return false;
  const auto logPath = platform::findNoCase(dir, "TAVO.LOG").value_or(dir / "TAVO.LOG");
  std::FILE* log = std::fopen(logPath.c_str(), "a+");
  // Without the log the uploads stay listed in TAVO-UL.LOG until the next
  // satellite selection deletes it.
  if (!log) return false;

  // The session closes at the last frame heard, not at the moment the record is written.
  const std::uint32_t last = static_cast<std::uint32_t>(engine.core.lastFrameHeard);
  std::fprintf(log, "Session started at %s\n", localClockText(engine.ax25.passStart).c_str());
  std::fprintf(log, "TOTAL bytes received %8lu\n", static_cast<unsigned long>(engine.kiss.received));
  std::fprintf(log, "Average BPS          %5d\n", averageBps(engine));
  std::fprintf(log, "Percent EFFICIENCY   %s\n", passEfficiencyText(engine).c_str());

  if (auto uploads = platform::findNoCase(dir, "TAVO-UL.LOG")) {
    if (std::FILE* in = std::fopen(uploads->c_str(), "r")) {
      std::fputs("Uploads Made\n", log);
      char chunk[80];
      while (std::fgets(chunk, sizeof chunk, in)) std::fputs(chunk, log);
      std::fclose(in);
      std::error_code ec;
      // The list is removed once copied so that the next record does not repeat these uploads. A
      // failed removal is ignored and does not stop the record.
      std::filesystem::remove(*uploads, ec);
    }
  }
  std::fprintf(log, "Session closed at %s\n\n", localClockText(last).c_str());
  std::fclose(log);
  return true;
}

}  // namespace corvan::engine
