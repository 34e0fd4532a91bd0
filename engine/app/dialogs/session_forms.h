// SPDX-License-Identifier: GPL-3.0-or-later
// What Select Satellite, Information and About show and do, without a window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvan::platform {
class Profile;
}
namespace corvan::engine {
struct Engine;
}

namespace corvan::engine::dialogs {

// ---- Select Satellite (dialog 9) ----

// The "Name" of [Satellite 1], [Satellite 2], ... up to [General]
// "Satellites", read afresh; the list ends at the first section without one.
std::vector<std::string> satelliteNames(const platform::Profile& ini);

// A double click or OK on a name: when the name finds a satellite, the
// current session ends and the chosen satellite is entered once the TNC has
// been shut down (exit-after-port-close cleared, LeaveSatellite, then the new
// satellite number). False, with nothing changed, when none matches.
bool chooseSatellite(Engine& engine, std::string_view name);

// ---- Information (dialog 6) ----

struct InformationTexts {
  std::vector<std::pair<int, std::string>> fields;  // control id, text
  bool showBadSmack = false;                        // 151 and 152 shown (SMACK mode)
};
// 102 overruns, 103..107 the byte counters, 108 the efficiency when
// broadcast bytes were counted between the satellite's first and last byte
// counts, 152 the bad SMACK frames in SMACK mode.
InformationTexts informationTexts(const Engine& engine);

// ---- About (dialog 5) ----

// String resource 1, shown in control 102.
inline constexpr std::string_view kVersionText = "0.99i";

}  // namespace corvan::engine::dialogs
