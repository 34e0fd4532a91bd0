// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/keps_path.h>

#include <corvan/platform/paths.h>

namespace corvan::shared {

// Builds the store's path from the given directory or, when corvanDirectory is empty, the
// configuration directory; an empty result falls back to the current one.
std::filesystem::path kepsStorePath(std::string_view corvanDirectory) {
  const std::filesystem::path dir =
      corvanDirectory.empty() ? platform::configDir() : platform::fromStoredPath(corvanDirectory);
  return platform::resolveNoCase(dir.empty() ? std::filesystem::path(".") : dir, kKepsStoreFileName);
}

}  // namespace corvan::shared
