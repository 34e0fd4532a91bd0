// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/events.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/session.h"
#include "config/settings.h"
#include "core/command_ids.h"
#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/housekeeping.h"
#include "link/kiss.h"
#include "link/serial.h"
#include "link/telemetry.h"

namespace corvan::engine {

namespace {

// More than `seconds` have passed since `since`. The "never" value stored at
// a session's start never expires. The sum is not formed in 32 bits: a
// time-out of more than 200,001 s would wrap the deadline round to the past.
bool expired(std::uint32_t now, std::int32_t since, std::uint32_t seconds) {
  if (since == kNeverTime) return false;
  const auto from = static_cast<std::uint32_t>(since);
  // The first test guards the unsigned subtraction, which would wrap to a huge age if the clock
  // were set back behind since. The limit itself does not count: with since 1000 and 600 seconds,
  // 1600 is not expired and 1601 is.
  return now > from && now - from > seconds;
}

// An upload file (*.PUL or *.OUT) waits in the satellite directory.
bool uploadFilesWaiting() {
  // Looks in the process's current directory, so it depends on that being the satellite's folder.
  // With the error code passed in, a folder that cannot be opened gives an empty loop and the
  // answer false.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path(ec), ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == ".PUL" || ext == ".OUT") return true;
  }
  return false;
}

}  // namespace

// The settings come first because the callsign below is read from them. An empty or unknown
// satellite name is no failure: no satellite is entered, but the callsign, poll timer and services
// are still set up.
void startEngine(Engine& engine, std::string_view commandLine) {
  loadGeneralSettings(engine.ini, engine.settings);
  std::string name(commandLine);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  if (!name.empty()) {
    int n = FindSatelliteByName(engine.ini, name);
    engine.core.satellite = n > 0 ? n : 0;
    if (n > 0) EnterSatellite(engine);
  }

  const std::string& call = engine.settings.callsign;
  // If setOwnCallsign refuses, the || skips encodeAddress and ax25.own is not filled here. Either
  // failure is only logged, and the start goes on.
  if (!engine.requests.setOwnCallsign(engine, call) || shared::encodeAddress(call, engine.ax25.own) != 0)
    engine.log(kRed, "Error setting MYCALL");

  engine.core.pollTimerRunning = engine.timers.start(timer_id::kPoll, 3000);
  if (!engine.core.pollTimerRunning) engine.log(kRed, "Error starting timer. Auto save will not work.");
  engine.services.startServices(engine);
}

// Ids not named here all go to onSerialTimer, so a new request timer must be added to the list to
// reach the request hooks.
void onTimer(Engine& engine, int id) {
  switch (id) {
    case timer_id::kPoll:
      onPollTimer(engine);
      return;
    case timer_id::kLinkRetry:
    case timer_id::kLink500:
    case timer_id::kLink10000:
    case timer_id::kAutoRequest:
    case timer_id::kAnswerWait:
    case timer_id::kUploadStart:
      engine.requests.onTimer(engine, id);
      return;
    default:
      onSerialTimer(engine, id);
  }
}

// Waiting input is handled before the clock is read, so the time-outs are judged on the state
// after it. Silence since the last frame is tested first and closes without further conditions;
// inactivity closes only when no work is left.
void onPollTimer(Engine& engine) {
  receiveLoop(engine);
  keepHouse(engine);
  const std::uint32_t now = engine.now();
  CoreState& core = engine.core;
  if (expired(now, core.lastFrameHeard, engine.settings.autoSaveSeconds)) {
    // The timer is stopped before the close is posted, so a later tick cannot post a second one.
    engine.timers.kill(timer_id::kPoll);
    engine.host.postClose();
  } else if (expired(now, core.lastActivity, engine.settings.inactivitySeconds)) {
    // All three must hold: no upload file waits, no fill target is picked, and the directory is up
    // to date. The tests run left to right and stop at the first that fails.
    if (!uploadFilesWaiting() && engine.requests.pickFillTarget(engine) == 0 &&
        engine.reception.directoryUpToDate(engine)) {
      engine.timers.kill(timer_id::kPoll);
      engine.host.postClose();
    } else {
      // Work remains, so a new inactivity period starts now; the question comes up again only
      // after another full inactivitySeconds.
      core.lastActivity = static_cast<std::int32_t>(now);
    }
  }
}

// Every call counts as activity, even with an id that has no case below, and so puts off the
// inactivity close.
void onCommand(Engine& engine, int id) {
  engine.core.lastActivity = static_cast<std::int32_t>(engine.now());
  EngineSettings& s = engine.settings;
  switch (id) {
    case command_id::kLogKiss:
      if (s.logKiss) {
        // The flag changes before the log is closed or opened, and the menu tick is set from it
        // afterwards.
        s.logKiss = false;
        closeKissLog(engine);
      } else {
        s.logKiss = true;
        openKissLog(engine, "ab", true);
      }
      engine.host.checkMenuItem(id, s.logKiss);
      break;
    case command_id::kLogTelemetry:
      if (s.logTelemetry) {
        s.logTelemetry = false;
        closeTelemetryLog(engine);
      } else {
        s.logTelemetry = true;
        openTelemetryLog(engine, "ab", true);
      }
      engine.host.checkMenuItem(id, s.logTelemetry);
      break;
    case command_id::kExit:
      engine.host.postClose();
      break;
    case command_id::kTncSettings:
      engine.host.openDialog(dialog_id::kTncSettings);
      break;
    case command_id::kGeneralOptions:
      engine.host.openDialog(dialog_id::kGeneralSetup);
      break;
    case command_id::kSatellite:
      // With no satellites configured there is nothing to select, so the command does nothing.
      if (engine.ini.getInt("General", "Satellites", 0) != 0) engine.host.openDialog(dialog_id::kSelectSatellite);
      break;
    case command_id::kSendMsg:
      engine.host.startProgram("QUILL.EXE S~" + engine.core.satelliteName, StartShow::Show);
      break;
    case command_id::kBroadcastOptions:
      engine.host.openDialog(dialog_id::kBroadcastOptions);
      break;
    case command_id::kDirectory:
      engine.host.startProgram("CABINET.EXE " + engine.core.satelliteName, StartShow::Normal);
      break;
    case command_id::kFill:
      engine.host.openDialog(dialog_id::kFillFile);
      break;
    case command_id::kTemporarySettings:
      engine.host.openDialog(dialog_id::kTemporarySettings);
      break;
    case command_id::kHelpIndex:
      engine.host.showHelp(0);
      break;
    case command_id::kProcedures:
      engine.host.showHelp(200);
      break;
    case command_id::kInformation:
      engine.host.openDialog(dialog_id::kInformation);
      break;
    case command_id::kAbout:
      engine.host.openDialog(dialog_id::kAbout);
      break;
    default:
      break;
  }
}

void onClose(Engine& engine) {
  // Any close is for exit. While a shut-down runs already, its last step
  // (timer 111) destroys the window; starting it again would cut it short.
  const bool shuttingDown = engine.serial.leaving;
  // Set even when a shut-down is already running: one begun to change satellites then ends in exit
  // instead of entering the next satellite. The leaving flag was read beforehand because
  // LeaveSatellite can set it.
  engine.core.exitAfterPortClose = true;
  if (shuttingDown) return;
  LeaveSatellite(engine);
  // LeaveSatellite of an open session has started the shut-down already;
  // the bytes go out once.
  if (engine.serial.port && !engine.serial.leaving) leaveKiss(engine);
  // Reached only by the close that began the shut-down; a repeated close returns earlier.
  closeKissLog(engine);
  closeTelemetryLog(engine);
}

void onReceiveNotice(Engine& engine) {
  // Notices are ignored while the flag is off, as during the leave sequence. The poll timer calls
  // receiveLoop without asking this flag.
  if (engine.serial.receiveNotifications) receiveLoop(engine);
}

// Counterpart of the startServices call that ends startEngine.
void onDestroy(Engine& engine) { engine.services.stopServices(engine); }

}  // namespace corvan::engine
