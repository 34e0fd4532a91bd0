// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/protocol_dialect.h"

#include "config/settings.h"
#include "core/engine.h"

namespace corvan::engine {

// Tests for the modern dialect, with any setting but 1 counting as classic, and trims received
// texts.
bool isModernProtocol(const EngineSettings& settings) { return settings.protocol == protocol::kModern; }
bool isModernProtocol(const Engine& engine) { return isModernProtocol(engine.settings); }

// Only the view shrinks; NULs inside the text stay.
std::string_view withoutTrailingNuls(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

}  // namespace corvan::engine
