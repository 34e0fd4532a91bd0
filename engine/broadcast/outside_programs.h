// SPDX-License-Identifier: GPL-3.0-or-later
// The outside programs the engine addresses: the ground-station controller
// (a window of class "Helmsman", any title, looked for each time and never
// started) and the mail processor Postie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvan::engine {

struct Engine;

inline constexpr std::string_view kHelmsmanClass = "Helmsman";
inline constexpr std::uint32_t kHelmsmanUplink = 2031;          // WM_USER+1007, wParam '0' + uplink
inline constexpr std::uint32_t kHelmsmanKepsUpdated = 2037;     // WM_USER+1013, posted
inline constexpr std::uint32_t kHelmsmanDownlinkOffset = 2039;  // WM_USER+1015, wParam offset Hz (signed 16)
inline constexpr std::uint32_t kHelmsmanDownlink = 2040;        // WM_USER+1016, wParam '0' + downlink

// Each sends only when the window exists and logs its line only then.
// "Selecting uplink %d" (uplink 1..4).
void selectUplink(Engine& engine, int uplink);
// "Selecting downlink %d" (downlink 1 or 2).
void selectDownlink(Engine& engine, int downlink);
// "Changing D/L offset to %dHz", only when hz differs from the last offset
// sent (-9999..9999; 0 after satellite selection).
void changeDownlinkOffset(Engine& engine, int hz);
// Keps were updated: posted, nothing logged.
void notifyKepsUpdated(Engine& engine);
// Satellite selection: the remembered offset returns to 0.
void resetDownlinkOffset(Engine& engine);

// "POSTIE.EXE S~%s F~%s" for one finished download and "POSTIE.EXE S~%s F~*.DL"
// for all of them, arguments separated by a blank.
std::string postieCommandLine(std::string_view satelliteName, std::string_view fileArgument);

}  // namespace corvan::engine
