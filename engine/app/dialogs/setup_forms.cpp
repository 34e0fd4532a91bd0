// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/setup_forms.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "broadcast/outside_programs.h"
#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "link/connected_link.h"
#include "link/serial.h"

namespace corvan::engine::dialogs {

namespace {

// Converts between the engine's settings and the text, check box and radio values that four
// dialogs show, and puts an accepted form into effect. For each dialog one function builds a form
// from the current state, and its partner reads the edited form back, numbers passing through
// editNumber. General Setup and Broadcast Options touch only EngineSettings, while the TNC and
// temporary settings also act on the live engine. TNC input is checked as a whole by tncValues
// before applyTncSettings stores anything, so a refusal leaves settings and link as they were.
constexpr std::uint32_t kOneDay = 86400;

// 15 gives 900. The result for 0 must stay exactly kOneDay, since generalSetupForm compares
// against it to show the day.
std::uint32_t minutesToSeconds(int minutes) {
  if (minutes == 0) return kOneDay;
  // Digits only reach the edits; a negative count would wrap to a time-out
  // of decades, so it counts as none.
  return minutes < 0 ? kOneDay : static_cast<std::uint32_t>(minutes) * 60u;
}

std::string number(long value) { return std::to_string(value); }

}  // namespace

std::optional<int> editNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size()) return std::nullopt;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  long long value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    // Capped at one past INT_MAX on every digit, so a long run of digits cannot overflow and
    // "-2147483648" still reaches INT_MIN; without the sign the same digits end up clamped to
    // INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (!digits) return 0;
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

GeneralSetupForm generalSetupForm(const EngineSettings& s) {
  GeneralSetupForm f;
  // A key of 0 is held as one day; the field shows the 0 that was stored.
  f.inactivityTimeout = number(s.autoSaveSeconds == kOneDay ? 0 : s.autoSaveSeconds / 60);
  // A stored day shows as an empty edit here, not as 0. applyGeneralSetup skips an empty edit, so
  // an untouched OK keeps the day.
  f.upToDateTimeout = s.inactivitySeconds == kOneDay ? std::string() : number(s.inactivitySeconds / 60);
  f.processingThreshold = number(s.processThreshold);
  f.downloadYourUploads = !s.dlMine;
  f.onlyQuitWhenNewPass = s.quitCheck;
  f.printHeaders = s.printHeaders;
  f.maximiseUpload = s.maximiseUpload;
  f.grabAll = s.grabAll;
  f.blockBbsFiles = s.blockBbsFiles;
  f.runPostie = s.runPostie;
  f.modernServer = isModernProtocol(s);
  return f;
}

void applyGeneralSetup(EngineSettings& s, const GeneralSetupForm& f) {
  if (auto v = editNumber(f.processingThreshold)) s.processThreshold = static_cast<std::int16_t>(*v);
  // Form and settings names cross over: inactivityTimeout feeds autoSaveSeconds and
  // upToDateTimeout feeds inactivitySeconds, the same pairing generalSetupForm uses.
  if (auto v = editNumber(f.inactivityTimeout)) s.autoSaveSeconds = minutesToSeconds(*v);
  if (auto v = editNumber(f.upToDateTimeout)) s.inactivitySeconds = minutesToSeconds(*v);
  s.dlMine = !f.downloadYourUploads;
  s.quitCheck = f.onlyQuitWhenNewPass;
  s.printHeaders = f.printHeaders;
  s.maximiseUpload = f.maximiseUpload;
  s.grabAll = f.grabAll;
  s.blockBbsFiles = f.blockBbsFiles;
  s.runPostie = f.runPostie;
  s.protocol = f.modernServer ? protocol::kModern : protocol::kClassic;
}

TncSettingsForm tncSettingsForm(const EngineSettings& s) {
  const CommsSettings& c = s.comms;
  TncSettingsForm f;
  f.maxFrame = number(c.maxFrame);
  f.retries = number(c.retries);
  f.retryTime = number(c.retryTime / 1000);
  f.txDelay = number(c.txDelay);
  f.txTail = number(c.txTail);
  f.packetLength = number(c.ftlChunk + 2);
  return f;
}

TncChoice tncValues(const TncSettingsForm& f, const CommsSettings& current) {
  TncChoice choice;
  TncValues& v = choice.values;
  // Keeps the first refusal only, so with several bad edits the operator hears of Maxframe before
  // Retries, and of Retries before Retry time.
  auto refuse = [&](int control, const char* text) {
    if (!choice.refusal) choice.refusal = TncRefusal{control, text};
  };
  v.txDelay = editNumber(f.txDelay).value_or(current.txDelay);
  if (v.txDelay > 2500) v.txDelay = 330;
  v.txTail = editNumber(f.txTail).value_or(current.txTail);
  if (v.txTail > 2500) v.txTail = 330;
  v.maxFrame = editNumber(f.maxFrame).value_or(current.maxFrame);
  if (v.maxFrame <= 0) refuse(103, "Maxframe must be at least 1.");
  v.retries = editNumber(f.retries).value_or(current.retries);
  if (v.retries <= 0) refuse(104, "Retries must be at least 1.");
  if (auto seconds = editNumber(f.retryTime)) {
    // The replacement comes before the refusal test, so 61 becomes 6 and passes, while 0 or -3 is
    // refused.
    if (*seconds > 60) *seconds = 6;
    if (*seconds <= 0) refuse(105, "Retry time must be at least 1 second.");
    v.retryTimeMs = *seconds * 1000;
  } else {
    // The value in use is already in milliseconds, so it is not multiplied, and it skips both
    // tests above.
    v.retryTimeMs = current.retryTime;
  }
  v.packetLength = editNumber(f.packetLength).value_or(current.ftlChunk + 2);
  if (v.packetLength >= 256 || v.packetLength < 20) v.packetLength = 245;
  return choice;
}

std::optional<TncRefusal> applyTncSettings(Engine& engine, const TncSettingsForm& form) {
  CommsSettings& c = engine.settings.comms;
  const TncChoice choice = tncValues(form, c);
  if (choice.refusal) return choice.refusal;
  const TncValues& v = choice.values;
  c.txDelay = v.txDelay;
  c.txTail = v.txTail;
  c.retries = v.retries;
  c.maxFrame = v.maxFrame;
  c.retryTime = v.retryTimeMs;
  c.ftlChunk = v.packetLength - 2;

  // The live link as its set-up would take them: a modulo-8 window holds at
  // most seven frames and needs one; T1 no shorter than the set-up allows
  // (an unchanged Retry Time from the file may be below it).
  LinkState& link = engine.requestState.link;
  // Only the link gets the clamped window: a Maxframe of 9 is stored as 9 in the settings but
  // gives the link 7.
  link.maxFrame = static_cast<std::uint16_t>(std::clamp(v.maxFrame, 1, 7));
  link.n2 = static_cast<std::uint16_t>(std::max(v.retries, 0));
  link.t1.periodMs = static_cast<std::uint32_t>(std::max(v.retryTimeMs, kMinRetryTimeMs));

  // Negative values cannot come through the digit-only edits; clamp anyway
  // so a byte never wraps.
  const auto tenMs = [](int ms) { return static_cast<std::uint8_t>(std::clamp(ms, 0, 2550) / 10); };
  const std::uint8_t frames[] = {0xC0, 0x01, tenMs(v.txDelay), 0xC0, 0xC0, 0x04, tenMs(v.txTail), 0xC0};
  writePort(engine, frames);
  return std::nullopt;
}

BroadcastOptionsForm broadcastOptionsForm(const EngineSettings& s) {
  BroadcastOptionsForm f;
  f.sendAutoFillRequests = s.autoFill;
  // A stored type outside 1..4 shows as no button checked. applyBroadcastOptions leaves the
  // setting alone on 0, so OK does not alter it unless the operator picks a button.
  f.autoFillType = (s.autoFillType >= 1 && s.autoFillType <= 4) ? s.autoFillType : 0;
  f.eoqAction = (s.eoqAction >= 1 && s.eoqAction <= 3) ? s.eoqAction : 0;
  return f;
}

void applyBroadcastOptions(EngineSettings& s, const BroadcastOptionsForm& f) {
  s.autoFill = f.sendAutoFillRequests;
  if (f.autoFillType != 0) s.autoFillType = f.autoFillType;
  if (f.eoqAction != 0) s.eoqAction = f.eoqAction;
}

TemporarySettingsForm temporarySettingsForm(const Engine& engine) {
  TemporarySettingsForm f;
  f.uploading = engine.settings.uploading;
  f.autoFill = engine.settings.autoFill;
  f.autoFreq = engine.settings.autoFreq;
  f.offset = number(engine.broadcast.helmsman.downlinkOffset);
  return f;
}

void applyTemporarySettings(Engine& engine, const TemporarySettingsForm& f) {
  engine.settings.uploading = f.uploading;
  engine.settings.autoFill = f.autoFill;
  engine.settings.autoFreq = f.autoFreq;
  if (f.uplink >= 1 && f.uplink <= 4) selectUplink(engine, f.uplink);
  if (f.downlink == 1 || f.downlink == 2) selectDownlink(engine, f.downlink);
  // Five characters can say 99999, which a signed 16-bit wParam cannot carry.
  const int offset = std::clamp(editNumber(f.offset).value_or(0), -9999, 9999);
  // An empty offset edit counts as 0 here, unlike the TNC edits, which keep the value in use;
  // 99999 becomes 9999.
  changeDownlinkOffset(engine, offset);
}

// The limits keep a step from a value in range within -9999..9999: 9989 goes to 9999, 9990 stays
// put, and -9989 goes to -9999.
int scrollOffset(int value, bool up) {
  if (up) return value < 9990 ? value + 10 : value;
  return value >= -9989 ? value - 10 : value;
}

}  // namespace corvan::engine::dialogs
