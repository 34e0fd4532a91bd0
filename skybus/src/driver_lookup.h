// SPDX-License-Identifier: GPL-3.0-or-later
// Where a driver named in the settings lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::skybus {

// The files to try for a driver, in order. A value with '/' is that path
// alone; a plain name N gives libN.so in each of dirs and then the bare
// "libN.so" for the loader's own search. nullopt: a name with characters
// other than letters, digits, '.', '_', '-', or one starting with '.'.
std::optional<std::vector<std::string>> driverCandidates(std::string_view name,
                                                         const std::vector<std::filesystem::path>& dirs);

// The folder of libskybus.so and of the running program.
std::vector<std::filesystem::path> searchDirs();

}  // namespace corvan::skybus
