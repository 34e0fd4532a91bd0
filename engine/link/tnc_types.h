// SPDX-License-Identifier: GPL-3.0-or-later
// The TNC models the engine can set up, their names and the bytes that put
// them into KISS mode.
#pragma once

#include <string_view>

namespace corvan::engine {

enum TncType {
  kTncTnc2 = 1,
  kTncPk232 = 2,
  kTncDsp12 = 3,
  kTncDsp2232 = 4,
  kTncFirmware = 5,
  kTncKpc9612 = 6,
  kTncPk900 = 7,
  kTncKissOnly = 8,  // already in KISS: nothing is sent to enter or leave it
};

// The name in "Initialising your %s TNC.". Type 8 is a TNC that needs no
// set-up ("KISS"); unknown types are treated as, and named like, type 1.
std::string_view tncName(int type);

// The bytes written to enter KISS, after TAVO.TNC. TheFirmWare gets its
// first part here and "@K\r" 150 ms later (timer 112).
std::string_view tncKissEntry(int type);

inline constexpr std::string_view kFirmwareKissCommand = "@K\r";
inline constexpr std::string_view kKpcLeaveCommands = "\rint term\rreset\rmydrop 0/1\r";
inline constexpr std::string_view kMonOff = "\rmon off\r";
inline constexpr std::string_view kFullDupOff = "fulldup off\r";

}  // namespace corvan::engine
