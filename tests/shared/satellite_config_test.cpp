// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/satellite_config.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace corvan::shared {
namespace {

namespace fs = std::filesystem;

TEST(SatelliteConfig, FolderSettingsAreKeptWhole) {
  const fs::path root =
      fs::temp_directory_path() / ("satconfig-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(root);
  // Folder names of every length up to the longest a Linux path may be.
  const std::string keys[] = {"Satellite Directory", "Message Directory", "My Message Directory", "Image Directory",
                              "Keps Directory",      "BBS Directory",     "Binary Directory"};
  std::string paths[std::size(keys)];
  std::ofstream ini(root / "CORVAN.INI");
  ini << "[Satellite 1]\nName=AO-16\n";
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    // The lengths run from 54 to 3954 characters, 14 of them the prefix, which stays under the
    // Linux limit of 4096. Each path has its own letter, so a cut value and a value read under the
    // wrong key both show.
    paths[i] = "/home/station/" + std::string(40 + i * 650, static_cast<char>('a' + i));
    ini << keys[i] << "=" << paths[i] << "\n";
  }
  // Closing writes out what is still buffered; the profile is read from the same file right after.
  ini.close();
  const SatelliteConfig c = SatelliteConfig::read(platform::Profile(root / "CORVAN.INI"), 1);
  // The order must match that of the keys above, because the two arrays are compared by index.
  const std::string* got[] = {&c.satelliteDirectory, &c.messageDirectory, &c.myMessageDirectory, &c.imageDirectory,
                              &c.kepsDirectory,      &c.bbsDirectory,     &c.binaryDirectory};
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(*got[i], paths[i]) << keys[i];
  fs::remove_all(root);
}

}  // namespace
}  // namespace corvan::shared
