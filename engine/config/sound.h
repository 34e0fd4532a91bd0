// SPDX-License-Identifier: GPL-3.0-or-later
// Event sounds by [General] "Error Sound", "New DL Sound" and "Sound Type".
#pragma once

namespace corvan::engine {

struct Engine;

enum SoundKind { kSoundError = 1, kSoundNewDownload = 4 };

// PlayEventSound: nothing when the kind's switch is off; Sound Type 2 beeps
// (exclamation for errors, asterisk for downloads), 3 plays the kind's wave
// file without waiting, anything else is silent.
void PlayEventSound(Engine& engine, int kind);

}  // namespace corvan::engine
