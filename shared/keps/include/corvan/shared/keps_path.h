// SPDX-License-Identifier: GPL-3.0-or-later
// Where the keps store lives: "CORVAN.KEP" in [General] "Corvan Directory" of
// CORVAN.INI. The updater and the engine's keps capture must agree on it, so
// both take the path from here.
#pragma once

#include <filesystem>
#include <string_view>

namespace corvan::shared {

inline constexpr std::string_view kKepsStoreFileName = "CORVAN.KEP";

// The store file for a "Corvan Directory" value as stored in CORVAN.INI (a
// Windows-style path is read as the platform reads stored paths). An empty
// value, which on the original system meant the root of the current drive,
// means the configuration folder here: the root folder is no place for a
// user's files. An existing file whose name differs only in case is used.
std::filesystem::path kepsStorePath(std::string_view corvanDirectory);

}  // namespace corvan::shared
