// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/sound.h"

#include "core/engine.h"

namespace corvan::engine {

// Looks up the switch and wave path that belong to the kind, then lets the sound type pick the
// host call; an unlisted kind leaves the switch false and returns before the null path is used.
void PlayEventSound(Engine& engine, int kind) {
  const EngineSettings& s = engine.settings;
  bool on = false;
  const std::string* wav = nullptr;
  if (kind == kSoundError) {
    on = s.errorSound;
    wav = &s.errorWav;
  } else if (kind == kSoundNewDownload) {
    on = s.newDlSound;
    wav = &s.newDlWav;
  }
  if (!on) return;
  if (s.soundType == 2)
    engine.host.beep(kind == kSoundError);
  else if (s.soundType == 3)
    engine.host.playWave(*wav);
}

}  // namespace corvan::engine
