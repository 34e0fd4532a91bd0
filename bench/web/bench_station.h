// SPDX-License-Identifier: GPL-3.0-or-later
// A station of 10,000 directory entries for the web view's figures: four
// store files of 2,500 entries, 300 hole lists, 5,000 filed messages, and
// its CORVAN.INI.
#pragma once

#include <filesystem>

namespace corvan::web::bench {

// Writes the station under root: root/CORVAN.INI and the satellite folder
// root/sat. Returns the CORVAN.INI path.
std::filesystem::path writeBenchStation(const std::filesystem::path& root);

}  // namespace corvan::web::bench
