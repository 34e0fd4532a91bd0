// SPDX-License-Identifier: GPL-3.0-or-later
// What the four settings dialogs (General Setup, TNC Settings, Broadcast
// Options, Temporary Settings) show and what their OK does, without a window.
// A form holds the controls' contents as the operator left them: edit texts
// as typed, check boxes as booleans, a radio group as the value of the
// checked button (0 = none checked). Every change goes to EngineSettings or
// the live engine only; nothing is written to CORVAN.INI, so the next
// satellite selection brings the stored values back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::engine {
struct Engine;
struct EngineSettings;
struct CommsSettings;
}  // namespace corvan::engine

namespace corvan::engine::dialogs {

// GetDlgItemInt's reading of an edit text: blanks, an optional '-', digits.
// nullopt for an empty text; 0 for a text that is no number. Saturates at
// the int range.
std::optional<int> editNumber(std::string_view text);

// Dialog 4, "TAVO General Setup Options".
struct GeneralSetupForm {
  std::string inactivityTimeout;    // 104, minutes ("Auto Save"), 3 characters
  std::string upToDateTimeout;      // 130, minutes ("Inactivity"), 3 characters
  std::string processingThreshold;  // 121, bytes, 6 characters
  bool downloadYourUploads = false; // 131, the inverse of "DL Mine"
  bool onlyQuitWhenNewPass = false; // 132
  bool printHeaders = false;        // 114
  bool maximiseUpload = false;      // 117
  bool grabAll = false;             // 127
  bool blockBbsFiles = false;       // 128
  bool runPostie = false;           // 133
  bool modernServer = false;        // 134, "Protocol" 1: the satellite runs a modern PACSAT server
};
GeneralSetupForm generalSetupForm(const EngineSettings& settings);
// Empty edits keep their value; minutes become seconds, 0 meaning one day.
void applyGeneralSetup(EngineSettings& settings, const GeneralSetupForm& form);

// Dialog 31, "TNC Settings".
struct TncSettingsForm {
  std::string maxFrame;      // 103, 1 character
  std::string retries;       // 104, 2 characters
  std::string retryTime;     // 105, seconds, 2 characters
  std::string txDelay;       // 108, ms, 4 characters
  std::string txTail;        // 109, ms, 4 characters
  std::string packetLength;  // 110, bytes, 3 characters
};
TncSettingsForm tncSettingsForm(const EngineSettings& settings);

// The values OK takes, out-of-range ones replaced: TX delay and tail above
// 2500 become 330, a retry time above 60 s becomes 6 s, a packet length
// outside 20..255 becomes 245. An empty edit keeps the value in use.
struct TncValues {
  int maxFrame = 0;
  int retries = 0;
  int retryTimeMs = 0;
  int txDelay = 0;
  int txTail = 0;
  int packetLength = 0;
};

// A value OK will not take, and why: a Maxframe, Retries or Retry time of 0
// would leave the link sending nothing or flooding the channel.
struct TncRefusal {
  int control = 0;    // the edit to correct
  std::string text;   // shown to the operator
};
inline constexpr std::string_view kTncSettingsCaption = "TNC Settings";

struct TncChoice {
  TncValues values;
  std::optional<TncRefusal> refusal;
};
TncChoice tncValues(const TncSettingsForm& form, const CommsSettings& current);

// OK: the settings, the live link block (window, N2, T1), the FTL0 chunk
// limit (packet length - 2) and the two KISS parameter frames to the TNC
// (C0 01 d C0 C0 04 t C0, 10 ms units; nothing goes out while the port is
// closed). A refused value changes nothing and is returned.
std::optional<TncRefusal> applyTncSettings(Engine& engine, const TncSettingsForm& form);

// Dialog 48, "Broadcast Options".
struct BroadcastOptionsForm {
  bool sendAutoFillRequests = false;  // 101 "Auto Fill"
  int autoFillType = 0;               // 102..105 give 1..4; 0 = none checked
  int eoqAction = 0;                  // 108, 107, 106 give 1, 2, 3; 0 = none checked
};
BroadcastOptionsForm broadcastOptionsForm(const EngineSettings& settings);
// A group with nothing checked keeps its value.
void applyBroadcastOptions(EngineSettings& settings, const BroadcastOptionsForm& form);

// Dialog 41, "Temporary Settings".
struct TemporarySettingsForm {
  bool uploading = false;   // 101
  bool autoFill = false;    // 102
  bool autoFreq = false;    // 103
  int uplink = 0;           // 104..107 give 1..4; 0 = none checked
  int downlink = 0;         // 110, 111 give 1, 2; 0 = none checked
  std::string offset;       // 109, Hz, 5 characters
};
// The check boxes from the settings, no radio checked, the last offset sent.
TemporarySettingsForm temporarySettingsForm(const Engine& engine);
// OK (the dialog stays open): the three switches; the chosen uplink and
// downlink and a changed offset go to the ground-station controller when it
// runs (the messages and their log lines come only then). The offset is
// kept within -9999..9999.
void applyTemporarySettings(Engine& engine, const TemporarySettingsForm& form);
// The offset scroll bar's arrows: up adds 10 while the value is below 9990,
// down takes 10 away while it is -9989 or more.
int scrollOffset(int value, bool up);

}  // namespace corvan::engine::dialogs
