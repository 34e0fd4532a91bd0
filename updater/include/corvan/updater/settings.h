// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's settings from CORVAN.INI.
#pragma once

#include <corvan/platform/profile.h>

#include <filesystem>

namespace corvan::updater {

struct OrrerySettings {
  std::filesystem::path storeFile;  // CORVAN.KEP in [General] "Corvan Directory"
  bool append = true;               // [Mailroom] "Keps Append": add satellites the store lacks
};

OrrerySettings loadOrrerySettings(const platform::Profile& ini);

}  // namespace corvan::updater
