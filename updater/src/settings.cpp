// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/settings.h>

#include <corvan/platform/paths.h>

#include <corvan/shared/keps_path.h>

namespace corvan::updater {

// Fills the updater's settings from the profile: the store path is derived from the Corvan
// Directory entry, and append stays on unless Keps Append is zero.
OrrerySettings loadOrrerySettings(const platform::Profile& ini) {
  OrrerySettings s;
  s.storeFile = shared::kepsStorePath(ini.getString("General", "Corvan Directory", "", platform::kMaxPathChars));
  s.append = ini.getInt("Mailroom", "Keps Append", 1) != 0;
  return s;
}

}  // namespace corvan::updater
