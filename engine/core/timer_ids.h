// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's timer ids and what starts them.
#pragma once

namespace corvan::engine::timer_id {

inline constexpr int kLinkRetry = 101;     // connected-mode link T1
inline constexpr int kLink500 = 102;       // connected-mode link, 500 ms
inline constexpr int kLink10000 = 103;     // connected-mode link, 10000 ms
inline constexpr int kPoll = 104;          // receive poll and automatic close, 3000 ms
inline constexpr int kTncReady = 105;      // end of the TNC set-up, 5000 ms once
inline constexpr int kAutoRequest = 106;   // automatic request cycle
inline constexpr int kUploadStart = 107;   // delayed connect of an upload
inline constexpr int kLeaveBreak = 108;    // leave-KISS: 0x03 bytes (PK-232, PK-900)
inline constexpr int kLeaveMonOff = 109;   // leave-KISS: "\rmon off\r"
inline constexpr int kLeaveFullDup = 110;  // leave-KISS: "fulldup off\r"
inline constexpr int kLeaveClose = 111;    // leave-KISS: close the port, exit or enter
inline constexpr int kFirmwareKiss = 112;  // "@K\r" for TheFirmWare, 150 ms once
inline constexpr int kLeaveKpc = 113;      // leave-KISS: KPC-9612 terminal commands
inline constexpr int kAnswerWait = 114;    // the answer to a broadcast request is overdue
inline constexpr int kReopenPort = 120;    // the port is tried again after a loss, 1 s to 60 s

}  // namespace corvan::engine::timer_id
