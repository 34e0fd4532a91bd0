#include "config/session.h"

#include <filesystem>
#include <system_error>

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
  engine.broadcast.helmsman.downlinkOffset = 0;
  FillState& fill = engine.requestState.fill;
  fill.queueFileCount = 0;
  fill.force = false;
  fill.directoryLock = false;
}

// "Satellite Directory" as the current directory ("D:\SAT" finds its drive
// through [Drives]).
void changeToSatelliteDirectory(Engine& engine) {
  std::filesystem::path dir = platform::fromStoredPath(engine.settings.satelliteDirectory);
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) engine.log(kRed, "Unable to change to the satellite directory " + engine.settings.satelliteDirectory);
}

}  // namespace

void EnterSatellite(Engine& engine) {
  CoreState& core = engine.core;
  if (core.sessionOpen || core.satellite <= 0) return;

  engine.host.enableSessionMenus(true);
  engine.log(kBlack, "");
  clearSessionState(engine);
  core.sessionOpen = true;

  LoadSatelliteSettings(engine, core.satellite);
  EngineSettings& s = engine.settings;
  core.satelliteName = s.name;
  core.satelliteDirectory = s.satelliteDirectory;
  changeToSatelliteDirectory(engine);
  engine.host.setTitle("TAVO [" + s.name + "]");
  engine.reception.loadDirectory(engine);

  if (!engine.reception.obtainRequestTable(engine)) {
    engine.log(kRed, "Memory Allocation Error - LIST");
    return;
  }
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
  std::error_code ec;
  std::filesystem::remove(platform::resolveNoCase(std::filesystem::current_path(ec), "TAVO-UL.LOG"), ec);

  if (s.logTelemetry) openTelemetryLog(engine, "ab", false);
  if (s.logKiss) openKissLog(engine, "ab", false);

  // The end of a session stops the poll; a session entered after a satellite
  // change needs it as much as the first one.
  if (!engine.timers.isRunning(timer_id::kPoll)) engine.timers.start(timer_id::kPoll, 3000);
}

void LeaveSatellite(Engine& engine) {
  CoreState& core = engine.core;
  if (!core.sessionOpen) {
    engine.timers.start(timer_id::kLeaveClose, 175);
    return;
  }
  const EngineSettings& s = engine.settings;
  if (s.autoQuitCb) engine.host.closeWindow("Cabinet", "Cabinet [" + core.satelliteName + "]");

  engine.requests.stopLink(engine);
  for (int id : {timer_id::kAutoRequest, timer_id::kUploadStart, timer_id::kPoll, timer_id::kFirmwareKiss,
                 timer_id::kTncReady})
    engine.timers.kill(id);
  engine.services.writePassLog(engine);
  engine.reception.closeSession(engine);

  core.sessionOpen = false;
  closeKissLog(engine);
  closeTelemetryLog(engine);

  if (s.runPostie) engine.host.startProgram("POSTIE.EXE S~" + core.satelliteName + " F~*.DL", StartShow::Minimized);
  engine.services.freeEquations(engine);

  leaveKiss(engine);
  core.satellite = 0;
}

}  // namespace corvan::engine
