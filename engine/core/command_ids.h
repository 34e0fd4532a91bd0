// SPDX-License-Identifier: GPL-3.0-or-later
// Menu command ids of the main window (menu 1, accelerator table 1).
#pragma once

#include <array>

namespace corvan::engine::command_id {

// Gives names to the numbers by which menu items and dialogs are known. onCommand switches on the
// command ids and hands dialog ids to the host's openDialog, so a value must match its resource.
// kSessionItems is declared with a size of ten, which has to grow when an id is added; ids left
// out of it, such as kExit and kSatellite, are not grayed by that list.
inline constexpr int kLogKiss = 104;
inline constexpr int kLogTelemetry = 105;
inline constexpr int kExit = 108;
inline constexpr int kTncSettings = 110;
inline constexpr int kGeneralOptions = 111;
inline constexpr int kSatellite = 113;
inline constexpr int kSendMsg = 116;
inline constexpr int kBroadcastOptions = 117;
inline constexpr int kScreenFont = 118;
inline constexpr int kDirectory = 120;
inline constexpr int kFill = 133;
inline constexpr int kTemporarySettings = 134;  // also Alt+T
inline constexpr int kHelpIndex = 901;          // also F1
inline constexpr int kProcedures = 904;
inline constexpr int kInformation = 905;
inline constexpr int kAbout = 999;
inline constexpr int kFirstSetup = 140;         // the first set-up, while there is no CORVAN.INI

// Items grayed until a session starts.
inline constexpr std::array<int, 10> kSessionItems = {kFill,          kDirectory,     kTncSettings,
                                                      kSendMsg,       kGeneralOptions, kLogTelemetry,
                                                      kLogKiss,       kInformation,  kBroadcastOptions,
                                                      kTemporarySettings};

}  // namespace corvan::engine::command_id

namespace corvan::engine::dialog_id {
// Several names occur in both namespaces with different values: kAbout is 999 as a command but 5
// as a dialog, kTncSettings 110 and 31. Keep the qualifier when using them.
inline constexpr int kFillFile = 2;
inline constexpr int kGeneralSetup = 4;
inline constexpr int kAbout = 5;
inline constexpr int kInformation = 6;
inline constexpr int kSetState = 8;
inline constexpr int kSelectSatellite = 9;
inline constexpr int kUploadStatus = 12;
inline constexpr int kFileInformation = 14;
inline constexpr int kTncSettings = 31;
inline constexpr int kTemporarySettings = 41;
inline constexpr int kBroadcastOptions = 48;
}  // namespace corvan::engine::dialog_id
