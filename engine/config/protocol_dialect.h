// SPDX-License-Identifier: GPL-3.0-or-later
// Which dialect of the broadcast protocol and FTL0 the current satellite
// speaks. The classic servers follow the protocol to the letter; the servers
// flying now (Linux programs behind a software TNC) differ in small ways the
// engine must tolerate. "Protocol" in the satellite's section chooses.
#pragma once

#include <string_view>

namespace corvan::engine {

struct Engine;
struct EngineSettings;

namespace protocol {
inline constexpr int kClassic = 0;
inline constexpr int kModern = 1;
}  // namespace protocol

// True when the current satellite's "Protocol" is 1.
bool isModernProtocol(const EngineSettings& settings);
bool isModernProtocol(const Engine& engine);

// A text from the air without its trailing NULs (the modern servers end
// their texts with a NUL in place of the last character).
std::string_view withoutTrailingNuls(std::string_view text);

}  // namespace corvan::engine
