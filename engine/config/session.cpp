// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/session.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <corvan/platform/paths.h>

#include "config/settings.h"
#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/kiss.h"
#include "link/serial.h"
#include "link/telemetry.h"

namespace corvan::engine {

namespace {

void clearSessionState(Engine& engine) {
  engine.core.lastFrameHeard = kNeverTime;
  engine.core.lastActivity = kNeverTime;
  engine.kiss.badSmackFrames = 0;
  Ax25State& a = engine.ax25;
  a.passStart = 0;
  a.firstCount = a.firstTotal = 0;
  a.previousCount = a.previousTotal = 0;
  a.kepsSuspended = false;
  // Stations heard before belong to the last satellite's pass.
  a.foreign = {};
  a.foreignCount = 0;
  resetPoolPass(engine);
  engine.broadcast.helmsman.downlinkOffset = 0;
  FillState& fill = engine.requestState.fill;
  fill.queueFileCount = 0;
  fill.force = false;
  fill.directoryLock = false;
}

std::filesystem::path folderOf(std::string_view stored) {
  std::filesystem::path dir = platform::fromStoredPath(stored);
  return dir.empty() ? std::filesystem::path(".") : dir;
}

// Why the folder cannot be entered, as the system says it ("" when it can).
std::string entryProblem(const std::filesystem::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (::access(dir.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}

void logFolderRefused(Engine& engine, const std::string& why, const std::string& stored) {
  engine.log(kRed, why);
  engine.log(kRed, "Unable to change to the satellite directory " + stored);
}

}  // namespace

std::string satelliteFolderProblem(const platform::Profile& ini, int satellite) {
  return entryProblem(folderOf(ini.getString(satelliteSection(satellite), "Satellite Directory", ".",
                                             platform::kMaxPathChars)));
}

void EnterSatellite(Engine& engine) {
  CoreState& core = engine.core;
  if (core.sessionOpen || core.satellite <= 0) return;

  LoadSatelliteSettings(engine, core.satellite);
  EngineSettings& s = engine.settings;
  // Everything of a satellite lives in its folder: without it the satellite
  // is not worked at all, so no state of it lands in whatever folder is
  // current (the one started from, or the last satellite's).
  std::error_code ec;
  const std::filesystem::path folder = folderOf(s.satelliteDirectory);
  std::string problem = entryProblem(folder);
  if (problem.empty()) {
    std::filesystem::current_path(folder, ec);
    if (ec) problem = ec.message();
  }
  if (!problem.empty()) {
    logFolderRefused(engine, "Satellite " + s.name + " not worked: " + problem, s.satelliteDirectory);
    core.satellite = 0;
    return;
  }

  engine.host.enableSessionMenus(true);
  engine.log(kBlack, "");
  core.sessionOpen = true;
  core.satelliteName = s.name;
  core.satelliteDirectory = s.satelliteDirectory;
  engine.host.setTitle("TAVO [" + s.name + "]");
  // A folder it cannot write in is still worked (the operator may only be
  // watching), but said now rather than first at the end of the pass.
  if (::access(".", W_OK) != 0) {
    engine.log(kRed, std::string("Cannot write in the satellite directory: ") + std::strerror(errno));
    engine.log(kRed, "Nothing heard is kept in " + s.satelliteDirectory);
  }
  if (!openPassState(engine)) return;
  if (s.autoLoadCb && !engine.host.windowExists("Cabinet", "Cabinet [" + s.name + "]"))
    engine.host.startProgram("CABINET.EXE " + s.name, StartShow::Minimized);

  openPort(engine);
  engine.services.loadEquations(engine);

  engine.log(kBlack, "BBS Callsign set to " + s.bbsCallsign);
  if (!engine.requests.setBbsCallsign(engine, s.bbsCallsign)) engine.log(kRed, "Error setting the BBS callsign");
  if (shared::encodeAddress(s.bbsCallsign, engine.ax25.bbs) != 0) engine.log(kRed, "Error setting the BBS callsign");
  engine.log(kBlack, "Broadcast Callsign set to " + s.bdcstCallsign);
  if (shared::encodeAddress(s.bdcstCallsign, engine.ax25.broadcast) != 0)
    engine.log(kRed, "Error setting the broadcast callsign");
  if (s.gateway) engine.log(kBlue, "Gateway Initialised");

  engine.services.clearStatistics(engine);
  std::filesystem::remove(platform::resolveNoCase(std::filesystem::current_path(ec), "TAVO-UL.LOG"), ec);

  if (s.logTelemetry) openTelemetryLog(engine, "ab", false);
  if (s.logKiss) openKissLog(engine, "ab", false);

  // The end of a session stops the poll; a session entered after a satellite
  // change needs it as much as the first one.
  if (!engine.timers.isRunning(timer_id::kPoll)) engine.timers.start(timer_id::kPoll, 3000);
}

bool openPassState(Engine& engine) {
  clearSessionState(engine);
  engine.reception.loadDirectory(engine);
  if (!engine.reception.obtainRequestTable(engine)) {
    engine.log(kRed, "Memory Allocation Error - LIST");
    return false;
  }
  return true;
}

void closePassState(Engine& engine) {
  engine.requests.stopLink(engine);
  for (int id : {timer_id::kAutoRequest, timer_id::kUploadStart, timer_id::kPoll, timer_id::kFirmwareKiss,
                 timer_id::kTncReady})
    engine.timers.kill(id);
  engine.services.writePassLog(engine);
  engine.reception.closeSession(engine);
}

void LeaveSatellite(Engine& engine) {
  CoreState& core = engine.core;
  if (!core.sessionOpen) {
    engine.timers.start(timer_id::kLeaveClose, 175);
    return;
  }
  const EngineSettings& s = engine.settings;
  if (s.autoQuitCb) engine.host.closeWindow("Cabinet", "Cabinet [" + core.satelliteName + "]");

  closePassState(engine);

  core.sessionOpen = false;
  closeKissLog(engine);
  closeTelemetryLog(engine);

  if (s.runPostie) engine.host.startProgram("POSTIE.EXE S~" + core.satelliteName + " F~*.DL", StartShow::Minimized);
  engine.services.freeEquations(engine);

  leaveKiss(engine);
  core.satellite = 0;
}

}  // namespace corvan::engine
