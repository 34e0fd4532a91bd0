// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings.h"

#include <corvan/platform/paths.h>

#include <corvan/platform/profile.h>

#include "core/command_ids.h"
#include "core/engine.h"
#include "link/port_kind.h"

namespace corvan::engine {

namespace {

// Fills the engine's settings record from the INI file and finds sections by name or callsign. A
// load takes the general and station keys first, then the satellite's section, then the comms
// section it names, and last the window and override keys. Absent keys fall back to built-in
// defaults, so the record is filled even when the named comms section does not exist. The reader
// only reports that case in its result; the engine-level call shows the message box and then sets
// the menu ticks from the loaded values.
constexpr std::string_view kGeneral = "General";
constexpr std::string_view kStation = "Station";
constexpr std::string_view kTavo = "TAVO";

// Any non-zero number counts as true, so 2 or -1 turns a key on as well as 1.
bool getBool(const platform::Profile& ini, std::string_view section, std::string_view key, bool def) {
  return ini.getInt(section, key, def ? 1 : 0) != 0;
}

// "Auto Save" and "Inactivity": minutes, 0 = one day.
std::uint32_t minutesToSeconds(int minutes) {
  // Other counts are multiplied out: 10 gives 600 seconds, while -1 wraps to 65535 and gives
  // 3932100, which still fits in 32 bits.
  if (minutes == 0) return 86400;
  // A negative count is taken as the unsigned 16-bit number the key wraps to.
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(minutes)) * 60u;
}

// Override-key resolution: [TAVO] with the built-in default, then the
// satellite's section with that as default.
int overrideInt(const platform::Profile& ini, const std::string& sat, std::string_view key, int def) {
  // The shared value becomes the default for the second read. With a built-in 2000, a shared 3000
  // and no satellite key the result is 3000; a satellite key of 500 would replace it.
  int v = ini.getInt(kTavo, key, def);
  return ini.getInt(sat, key, v);
}
bool overrideBool(const platform::Profile& ini, const std::string& sat, std::string_view key, bool def) {
  return overrideInt(ini, sat, key, def ? 1 : 0) != 0;
}

}  // namespace

std::string satelliteSection(int n) { return "Satellite " + std::to_string(n); }
std::string commsSection(int m) { return "Comms " + std::to_string(m); }

void loadGeneralSettings(const platform::Profile& ini, EngineSettings& s) {
  // Keeps the reads below on one reading of the file. During a satellite load the caller already
  // has a hold, so the two nest.
  const auto held = ini.hold();
  s.corvanDirectory = ini.getString(kGeneral, "Corvan Directory", "", platform::kMaxPathChars);
  s.satellites = ini.getInt(kGeneral, "Satellites", 0);
  s.commsSettings = ini.getInt(kGeneral, "Comms Settings", 0);
  s.errorSound = getBool(ini, kGeneral, "Error Sound", false);
  s.newDlSound = getBool(ini, kGeneral, "New DL Sound", false);
  s.soundType = ini.getInt(kGeneral, "Sound Type", 1);
  s.errorWav = ini.getString(kGeneral, "Error WAV", "", 98);
  s.newDlWav = ini.getString(kGeneral, "New DL WAV", "", 98);
  s.callsign = ini.getString(kStation, "Callsign", "", 10);
  loadNetworkSettings(ini, s.network);
}

int FindCommsSection(const platform::Profile& ini, std::string_view text) {
  int count = ini.getInt(kGeneral, "Comms Settings", 0);
  // Counting down lets the higher number win when two sections share a name. A count of 0 skips
  // the loop and gives -1.
  for (int m = count; m >= 1; --m) {
    // The satellite's own key is also read with a limit of 15, so a longer name is cut alike on
    // both sides and still matches.
    if (ini.getString(commsSection(m), "Name", "", 15) == text) return m;
  }
  return -1;
}

int FindSatelliteByName(const platform::Profile& ini, std::string_view text) {
  int count = ini.getInt(kGeneral, "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    std::string name = ini.getString(satelliteSection(n), "Name", "", 9);
    // An empty name is a prefix of every text and would match anything, so it must not reach the
    // comparison.
    if (name.empty()) return -1;
    // The text may run on after the name: a stored ABC matches "ABC 12". The lowest number wins,
    // so a short name hides a later, longer one that begins with it.
    if (text.substr(0, name.size()) == name && text.size() >= name.size()) return n;
  }
  return -1;
}

int FindSatelliteByCallsign(const platform::Profile& ini, std::string_view heard) {
  int count = ini.getInt(kGeneral, "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    std::string call = ini.getString(satelliteSection(n), "Bdcst Callsign", "", 9);
    if (call.empty()) return -1;
    // Drops the SSID, so a stored XX0ABC-11 becomes XX0ABC and matches that station heard with any
    // SSID or none.
    if (auto dash = call.find('-'); dash != std::string::npos) call.resize(dash);
    if (heard.size() >= call.size() && heard.substr(0, call.size()) == call) return n;
  }
  return -1;
}

// Overwrites the record in place, so values of the satellite worked before do not carry over.
bool readSatelliteSettings(const platform::Profile& ini, int satellite, EngineSettings& s, int screenWidth,
                           int screenHeight) {
  // All of a session's settings from one reading of the file.
  const auto held = ini.hold();
  loadGeneralSettings(ini, s);
  const std::string sat = satelliteSection(satellite);

  s.name = ini.getString(sat, "Name", "", 11);
  s.satelliteDirectory = ini.getString(sat, "Satellite Directory", ".", platform::kMaxPathChars);
  s.commsSetting = ini.getString(sat, "Comms Setting", "", 15);
  s.bbsCallsign = ini.getString(sat, "BBS Callsign", "", 9);
  s.bdcstCallsign = ini.getString(sat, "Bdcst Callsign", "", 9);
  s.useClock = getBool(ini, sat, "Use Clock", false);
  s.defaultUplink = ini.getInt(sat, "Default Uplink", 1);
  s.gateway = getBool(ini, sat, "Gateway", false);
  // With the gateway off the list is not read, and the last satellite's callsigns would otherwise
  // remain.
  s.gatewayCallsigns.clear();
  if (s.gateway) {
    s.gatewayCallsigns = ini.getString(sat, "Gateway Callsigns", "", 189);
    // Tested before SATGAT is appended, since the list could not be empty afterwards. A gateway
    // flag that stays on therefore means at least one configured callsign.
    if (s.gatewayCallsigns.empty())
      s.gateway = false;
    else
      s.gatewayCallsigns += " SATGAT";
  }

  int m = FindCommsSection(ini, s.commsSetting);
  // Remembered before m is replaced by 1, because the caller must still learn that the name was
  // not found.
  const bool found = m >= 1;
  if (!found) m = 1;
  const std::string cs = commsSection(m);
  CommsSettings& c = s.comms;
  c.name = ini.getString(cs, "Name", "", 15);
  c.port = ini.getInt(cs, "Port", 1);
  c.speed = ini.getInt(cs, "Speed", 9600);
  c.txBuffer = ini.getInt(cs, "TxBuffer", 2048);
  c.rxBuffer = ini.getInt(cs, "RxBuffer", 8192);
  c.retries = ini.getInt(cs, "Retries", 7);
  c.maxFrame = ini.getInt(cs, "MaxFrame", 3);
  c.retryTime = ini.getInt(cs, "Retry Time", 4000);
  c.txDelay = ini.getInt(cs, "TX Delay", 180);
  c.txTail = ini.getInt(cs, "TX Tail", 30);
  c.ftlChunk = ini.getInt(cs, "PacLength", 245) - 2;
  c.testSmack = getBool(ini, cs, "Test SMACK", true);
  c.tncType = ini.getInt(cs, "TNC Type", 1);
  applyPortDefaults(ini, cs, c);

  s.stopBits = ini.getInt(kTavo, "Stop Bits", 0);
  s.uploadXLeft = ini.getInt(kTavo, "Upload xLeft", 10);
  s.uploadYTop = ini.getInt(kTavo, "Upload yTop", 57);
  // At least 20 pixels must remain to the right and below: on a width of 1024, 1004 is accepted
  // and 1005 is not. One bad coordinate resets both. A screen size of 0 leaves only the test for
  // negative values.
  if (s.uploadXLeft < 0 || s.uploadYTop < 0 || (screenWidth > 0 && s.uploadXLeft > screenWidth - 20) ||
      (screenHeight > 0 && s.uploadYTop > screenHeight - 20)) {
    s.uploadXLeft = kUseDefault;
    s.uploadYTop = kUseDefault;
  }

  s.autoQuitCb = overrideBool(ini, sat, "Auto Quit CB", false);
  s.protocol = overrideInt(ini, sat, "Protocol", 0);
  s.aosDelay = overrideInt(ini, sat, "AOS Delay", 5);
  s.autoLoadCb = overrideBool(ini, sat, "Auto Load CB", false);
  s.dlMine = overrideBool(ini, sat, "DL Mine", false);
  s.quitCheck = overrideBool(ini, sat, "Quit Check", true);
  // The two sections are resolved in minutes and converted afterwards, so a satellite's 0 replaces
  // a shared 10 and means a whole day.
  s.autoSaveSeconds = minutesToSeconds(overrideInt(ini, sat, "Auto Save", 0));
  s.inactivitySeconds = minutesToSeconds(overrideInt(ini, sat, "Inactivity", 0));
  s.autoFreq = overrideBool(ini, sat, "Auto Freq", false);
  s.blockBbsFiles = overrideBool(ini, sat, "Block BBS Files", false);
  s.autoFill = overrideBool(ini, sat, "Auto Fill", true);
  s.autoFillType = overrideInt(ini, sat, "Auto Fill Type", 4);
  s.eoqAction = overrideInt(ini, sat, "EOQ Action", 3);
  s.answerWaitMs = overrideInt(ini, sat, "Answer Wait", 2000);
  s.uploading = overrideBool(ini, sat, "Uploading", true);
  s.switching = overrideInt(ini, sat, "Switching", 2);
  s.logTelemetry = overrideBool(ini, sat, "Log Telemetry", false);
  s.logKiss = overrideBool(ini, sat, "Log KISS", false);
  s.processThreshold = overrideInt(ini, sat, "Process Threshold", 1500);
  s.maxPartialFiles = overrideInt(ini, sat, "Max Partial Files", 200);
  s.printHeaders = overrideBool(ini, sat, "Print Headers", false);
  s.printHex = overrideBool(ini, sat, "Print Hex", true);
  s.maximiseUpload = overrideBool(ini, sat, "Maximise Upload", true);
  s.grabAll = overrideBool(ini, sat, "Grab All", true);
  s.runPostie = overrideBool(ini, sat, "Run Postie", true);
  s.ackReceipt = overrideBool(ini, sat, "Ack Receipt", false);
  return found;
}

void LoadSatelliteSettings(Engine& engine, int satellite) {
  // The box only informs: the record already holds the values of the first comms section, and
  // loading goes on.
  if (!readSatelliteSettings(engine.ini, satellite, engine.settings))
    engine.host.messageBox(kCommsMissingCaption, kCommsMissingText);
  // Must follow the read, so that the ticks show this satellite's logging choices and not the last
  // one's.
  engine.host.checkMenuItem(command_id::kLogKiss, engine.settings.logKiss);
  engine.host.checkMenuItem(command_id::kLogTelemetry, engine.settings.logTelemetry);
}

}  // namespace corvan::engine
