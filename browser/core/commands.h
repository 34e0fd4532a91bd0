// SPDX-License-Identifier: GPL-3.0-or-later
// Command and control ids of Cabinet's menu, toolbar and keys.
#pragma once

#include <cstdint>
#include <optional>

namespace corvan::browser::cmd {

inline constexpr int kExit = 101;
inline constexpr int kSaveMessage = 103;
inline constexpr int kSelectFont = 104;
inline constexpr int kSend = 105;
inline constexpr int kView = 107;
inline constexpr int kInformation = 108;
inline constexpr int kReply = 109;
inline constexpr int kPrint = 150;  // Print Message (grayed) and Print Directory
inline constexpr int kPrinterSetup = 151;
inline constexpr int kStatistics = 152;
inline constexpr int kCustomSearch = 154;
inline constexpr int kFindByNumber = 155;
inline constexpr int kGeneralSetup = 171;
inline constexpr int kAuto1 = 200;
inline constexpr int kAuto2 = 201;
inline constexpr int kAuto3 = 202;
inline constexpr int kAuto = 203;
inline constexpr int kPriority = 204;
inline constexpr int kNever = 205;
inline constexpr int kGrab = 206;
inline constexpr int kDelete = 302;
inline constexpr int kSatellite = 330;
inline constexpr int kHelpIndex = 901;
inline constexpr int kUsingHelp = 902;
inline constexpr int kHelpContext = 903;  // toolbar Help: CORVAN.HLP context 504
inline constexpr int kAbout = 999;

inline constexpr int kToolbarId = 92;
// Our id for the view selector inside the toolbar (its notifications reach
// the main window as commands of this id).
inline constexpr int kViewSelectorId = 93;
inline constexpr int kSelectionChanged = 1;  // the selector's "selection changed" notification

// The status code a status command (200..206) sets.
std::optional<std::uint8_t> statusOfCommand(int commandId);
// The status command of a key ('1', '2', '3', 'A', 'G', 'N', 'P', either case).
std::optional<int> statusCommandOfKey(char key);
// The status button lit for a status code (PRIORITY for PRIORITY and MINE);
// 0 for codes that light none (0, ERROR, DOWNLOADED).
int litStatusButton(std::uint8_t code);
// The seven status buttons in toolbar order.
inline constexpr int kStatusButtons[7] = {kPriority, kAuto, kAuto1, kAuto2, kAuto3, kGrab, kNever};

}  // namespace corvan::browser::cmd
