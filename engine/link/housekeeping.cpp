// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/housekeeping.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <corvan/shared/request_table.h>

#include "broadcast/request_table.h"
#include "config/settings.h"
#include "core/engine.h"
#include "core/time_text.h"
#include "link/kiss.h"
#include "link/telemetry.h"

namespace corvan::engine {

namespace fs = std::filesystem;

namespace {

// Moves the open logs on to a new file when the hour turns, and clears outdated logs and abandoned
// partial downloads from the working directory. keepHouse is the entry and is meant to be called
// again and again: each call checks the logs, while engine.core.lastSweep spaces out the sweeps. A
// sweep reads the ages from the settings and runs the two removers, which pick files by the form
// of their names and leave alone what is in use.
constexpr int kSweepSeconds = 3600;
// So many removals are named one by one; the rest are counted.
constexpr int kNamedRemovals = 10;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool allOf(std::string_view s, int (*pred)(int)) {
  // Without this an empty name such as ".ACT" would pass, and std::stoul would throw on it.
  if (s.empty()) return false;
  for (char c : s)
    if (!pred(static_cast<unsigned char>(c))) return false;
  return true;
}

int keepDays(const Engine& engine, const char* key, int def) {
  // The general value serves as the default for the satellite's own section: 30 here and no entry
  // there gives 30.
  const int v = engine.ini.getInt("TAVO", key, def);
  return engine.ini.getInt(satelliteSection(engine.core.satellite), key, v);
}

// Last change of a plain file (not a link), seconds since 1970.
bool modified(const fs::path& p, std::uint32_t& when) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  when = static_cast<std::uint32_t>(st.st_mtime);
  return true;
}

bool olderThan(std::uint32_t when, std::uint32_t now, int days) {
  // The test now > when comes before the unsigned subtraction, which would otherwise turn a file
  // time in the future into a huge age. For 2 days the limit is 172800 seconds, and a file of
  // exactly that age stays. 0 days or less turns the age rule off.
  return days > 0 && now > when && now - when > static_cast<std::uint32_t>(days) * 86400u;
}

// The log that is open now: its name, or "" when none.
std::string openName(std::FILE* f, const std::string& name) { return f ? upper(name) : std::string(); }

void rollOne(Engine& engine, std::FILE*& file, std::string& name, bool utc, const char* ext,
             bool (*reopen)(Engine&, const char*, bool)) {
  if (!file) return;
  // The name holds the hour, so comparing names is enough to see it turn: 24051309.KSS becomes
  // 24051310.KSS.
  if (logFileName(engine.now(), ext, utc) == name) return;
  // The hour has turned: the next file, appended to as a new session does.
  reopen(engine, "ab", utc);
}

}  // namespace

int removeOldLogs(Engine& engine, std::uint32_t now, int days) {
  if (days <= 0) return 0;
  std::error_code ec;
  const fs::path dir = fs::current_path(ec);
  const std::string kissOpen = openName(engine.kiss.log, engine.kiss.logName);
  const std::string tlmOpen = openName(engine.ax25.telemetryLog, engine.ax25.telemetryLogName);
  int removed = 0;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = upper(e.path().filename().string());
    // "%y%m%d%H.KSS" and "%y%m%d%H.TLM" only: eight digits and the extension.
    if (name.size() != 12 || name[8] != '.' || !allOf(std::string_view(name).substr(0, 8), ::isdigit)) continue;
    const std::string ext = name.substr(9);
    if (ext != "KSS" && ext != "TLM") continue;
    // Directory names were put in upper case, as openName does, so the comparison finds the open
    // logs whatever their case.
    if (name == kissOpen || name == tlmOpen) continue;
    std::uint32_t when = 0;
    if (!modified(e.path(), when) || !olderThan(when, now, days)) continue;
    // Only removals that succeeded are counted.
    if (fs::remove(e.path(), ec)) ++removed;
  }
  if (removed > 0)
    engine.log(kBlack, format("Removed %d log file%s older than %d days", removed, removed == 1 ? "" : "s", days));
  return removed;
}

int removeStalePartials(Engine& engine, std::uint32_t now, int days) {
  std::error_code ec;
  const fs::path dir = fs::current_path(ec);
  // File number -> its pieces and the newest change among them.
  struct Pieces {
    std::vector<fs::path> paths;
    std::uint32_t newest = 0;
  };
  std::map<std::uint32_t, Pieces> partial;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = upper(e.path().filename().string());
    const auto dot = name.find('.');
    // At most eight hex digits may stand before the dot, so the number fits 32 bits and the cast
    // below loses nothing.
    if (dot == std::string::npos || dot > 8) continue;
    const std::string ext = name.substr(dot + 1);
    if (ext != "ACT" && ext != "HOL") continue;
    const std::string_view digits = std::string_view(name).substr(0, dot);
    if (!allOf(digits, ::isxdigit)) continue;
    std::uint32_t when = 0;
    if (!modified(e.path(), when)) continue;
    // Pieces are grouped by value: 1A.ACT and 1A.HOL both go under 26.
    Pieces& p = partial[static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16))];
    p.paths.push_back(e.path());
    // The newest change decides for the group, so one fresh piece keeps the others.
    if (when > p.newest) p.newest = when;
  }
  // Files being downloaded now are taken off the list whatever their age; number 0 marks an empty
  // slot.
  for (const auto& slot : engine.broadcast.files.downloads)
    if (slot.fileNumber != 0) partial.erase(slot.fileNumber);
  int removed = 0;
  for (const auto& [number, pieces] : partial) {
    // A file the satellite said it does not have (its request ended in
    // ERROR) never comes; one not heard for the days set is taken as gone.
    const auto record = lookupRequest(engine, number);
    // A refusal overrides the age, and works even when days is 0.
    const bool refused =
        record && (record->status & shared::request_status::kCodeMask) == shared::request_status::kError;
    if (!refused && !olderThan(pieces.newest, now, days)) continue;
    for (const auto& p : pieces.paths) fs::remove(p, ec);
    // Counts files, not pieces. With 12 removed, ten are named and the closing line gives the
    // total of 12.
    if (++removed <= kNamedRemovals)
      engine.log(kBlack, refused ? format("Removed the partial download of file %lX, not on the satellite",
                                          static_cast<unsigned long>(number))
                                 : format("Removed the partial download of file %lX, not heard for %d days",
                                          static_cast<unsigned long>(number), days));
  }
  if (removed > kNamedRemovals)
    engine.log(kBlack, format("Removed %d partial downloads not heard for %d days or not on the satellite", removed,
                              days));
  return removed;
}

void keepHouse(Engine& engine) {
  if (!engine.core.sessionOpen || !engine.core.keepHouse) return;
  rollOne(engine, engine.kiss.log, engine.kiss.logName, engine.kiss.logUtc, "KSS", openKissLog);
  rollOne(engine, engine.ax25.telemetryLog, engine.ax25.telemetryLogName, engine.ax25.telemetryLogUtc, "TLM",
          openTelemetryLog);
  const std::uint32_t now = engine.now();
  // [TAVO] "Housekeeping Seconds" is for test runs that cannot wait an hour.
  const int period = engine.ini.getInt("TAVO", "Housekeeping Seconds", kSweepSeconds);
  // A period of 0 or less falls back to the hour.
  const std::uint32_t sweep = period > 0 ? static_cast<std::uint32_t>(period) : kSweepSeconds;
  // A lastSweep of 0 means none has run yet, so the first call sweeps at once.
  if (engine.core.lastSweep != 0 && now - engine.core.lastSweep < sweep) return;
  engine.core.lastSweep = now;
  removeOldLogs(engine, now, keepDays(engine, "Keep Logs", kDefaultKeepLogDays));
  removeStalePartials(engine, now, keepDays(engine, "Keep Partial", kDefaultKeepPartialDays));
}

}  // namespace corvan::engine
