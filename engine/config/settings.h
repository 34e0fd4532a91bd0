// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's in-memory copy of CORVAN.INI: [General], [Station], the
// selected [Satellite n], the [Comms m] it names and the [TAVO] defaults of
// the override keys. Dialogs may change this record for the session; only the
// window placement and font keys are ever written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/network_settings.h"

namespace corvan::platform {
class Profile;
}

namespace corvan::engine {

struct Engine;

// One [Comms m] section.
struct CommsSettings {
  std::string name;              // "Name", max 15
  int port = 1;                  // "Port": opened as "COM%d"
  int speed = 9600;              // "Speed", bits per second
  int txBuffer = 2048;           // "TxBuffer", bytes
  int rxBuffer = 8192;           // "RxBuffer", bytes
  int retries = 7;               // "Retries": AX.25 N2
  int maxFrame = 3;              // "MaxFrame": AX.25 window
  int retryTime = 4000;          // "Retry Time": AX.25 T1, ms
  int txDelay = 180;             // "TX Delay", ms
  int txTail = 30;               // "TX Tail", ms
  int ftlChunk = 243;            // "PacLength" (245) minus 2: largest FTL0 data chunk
  bool testSmack = true;         // "Test SMACK"
  int tncType = 1;               // "TNC Type"
};

struct EngineSettings {
  // [Network]
  NetworkSettings network;

  // [General]
  std::string corvanDirectory;   // "Corvan Directory", a whole path
  int satellites = 0;            // "Satellites"
  int commsSettings = 0;         // "Comms Settings"
  bool errorSound = false;       // "Error Sound"
  bool newDlSound = false;       // "New DL Sound"
  int soundType = 1;             // "Sound Type": 1 silent, 2 beeps, 3 wave files
  std::string errorWav;          // "Error WAV", max 98
  std::string newDlWav;          // "New DL WAV", max 98

  // [Station]
  std::string callsign;          // "Callsign", max 10

  // [Satellite n]
  std::string name;              // "Name", max 11
  std::string satelliteDirectory = ".";  // "Satellite Directory", a whole path
  std::string commsSetting;      // "Comms Setting", max 15
  std::string bbsCallsign;       // "BBS Callsign", max 9
  std::string bdcstCallsign;     // "Bdcst Callsign", max 9
  bool useClock = false;         // "Use Clock"
  bool gateway = false;          // "Gateway" (off again when the list is empty)
  std::string gatewayCallsigns;  // "Gateway Callsigns", max 189, with " SATGAT" appended
  int defaultUplink = 1;         // "Default Uplink"
  bool autoQuitCb = false;       // "Auto Quit CB" ([TAVO], then [Satellite n])
  int protocol = 0;              // "Protocol" ([TAVO], then [Satellite n]): 0 classic, 1 modern server

  // [Comms m]
  CommsSettings comms;

  // [TAVO] window keys
  int stopBits = 0;              // "Stop Bits": DCB StopBits code
  int uploadXLeft = 10;          // "Upload xLeft" (kUseDefault when out of range)
  int uploadYTop = 57;           // "Upload yTop"

  // Override keys: [TAVO], then [Satellite n].
  int aosDelay = 5;              // "AOS Delay": BBS status frames before the first upload
  bool autoLoadCb = false;       // "Auto Load CB"
  bool dlMine = false;           // "DL Mine"
  bool quitCheck = true;         // "Quit Check"
  std::uint32_t autoSaveSeconds = 86400;    // "Auto Save" minutes x 60, 0 = one day
  std::uint32_t inactivitySeconds = 86400;  // "Inactivity" minutes x 60, 0 = one day
  bool autoFreq = false;         // "Auto Freq"
  bool blockBbsFiles = false;    // "Block BBS Files"
  bool autoFill = true;          // "Auto Fill"
  int autoFillType = 4;          // "Auto Fill Type"
  int eoqAction = 3;             // "EOQ Action"
  int answerWaitMs = 2000;       // "Answer Wait": ms before an unanswered request is sent again, 0 = never
  bool uploading = true;         // "Uploading"
  int switching = 2;             // "Switching": 1 switch, 2 ignore, 3 ask
  bool logTelemetry = false;     // "Log Telemetry"
  bool logKiss = false;          // "Log KISS"
  int processThreshold = 1500;   // "Process Threshold", bytes
  int maxPartialFiles = 200;     // "Max Partial Files": unasked downloads waiting on disk, 0 = no cap
  bool printHeaders = false;     // "Print Headers"
  bool printHex = true;          // "Print Hex"
  bool maximiseUpload = true;    // "Maximise Upload"
  bool grabAll = true;           // "Grab All"
  bool runPostie = true;         // "Run Postie"
  bool ackReceipt = false;       // "Ack Receipt"
};

// CW_USEDEFAULT: the window system places the window.
inline constexpr int kUseDefault = static_cast<int>(0x80000000u);

// Reads [General] and [Station] (done once at start-up and again at every
// satellite selection).
void loadGeneralSettings(const platform::Profile& ini, EngineSettings& settings);

// LoadSatelliteSettings: [Satellite n] (its name, directory and callsigns
// too), the [Comms m] it names (m = 1 with the "TAVO Error" message box when
// none has that name), the [TAVO] keys and every override key. Re-checks the
// Log KISS and Log Telemetry menu items. Screen size for the upload window
// check comes from the host in pixels (0 = unknown, no check).
void LoadSatelliteSettings(Engine& engine, int satellite);

// The settings part of LoadSatelliteSettings, without the message box and the
// menu. Returns false when no [Comms m] has the name (then [Comms 1] was read).
bool readSatelliteSettings(const platform::Profile& ini, int satellite, EngineSettings& settings,
                           int screenWidth = 0, int screenHeight = 0);

// The text of the "TAVO Error" box for a missing [Comms m].
inline constexpr std::string_view kCommsMissingCaption = "TAVO Error";
inline constexpr std::string_view kCommsMissingText =
    "TAVO can't find the communications settings for this satellite.  The will cause the com port "
    "to be setup incorrectly.  Check your communication setting for this satellite!!!";

// FindCommsSection: m of the highest-numbered [Comms m] whose "Name" equals
// text exactly (case counts), -1 when none.
int FindCommsSection(const platform::Profile& ini, std::string_view text);

// FindSatelliteByName: the first n whose stored "Name" (at most 9 characters
// kept) is a prefix of text; the scan stops at the first section without a
// name. -1 when none.
int FindSatelliteByName(const platform::Profile& ini, std::string_view text);

// FindSatelliteByCallsign: the first n whose "Bdcst Callsign" (at most 9
// characters, cut at its first '-') is a prefix of the heard callsign text;
// the scan stops at the first section without one. -1 when none.
int FindSatelliteByCallsign(const platform::Profile& ini, std::string_view heard);

// "[Satellite n]" as a section name.
std::string satelliteSection(int n);
std::string commsSection(int m);

}  // namespace corvan::engine
