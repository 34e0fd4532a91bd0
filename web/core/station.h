// SPDX-License-Identifier: GPL-3.0-or-later
// The station as the web view reads it: the satellites of CORVAN.INI with
// their folders, the callsign and the browser's load rules, and the chosen
// satellite's directory loaded from its store as the browser loads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <corvan/platform/profile.h>
#include <corvan/shared/directory_list.h>
#include <corvan/shared/directory_store.h>
#include <corvan/shared/directory_views.h>
#include <corvan/shared/message_path.h>
#include <corvan/shared/satellite_config.h>

namespace corvan::web {

struct StationSatellite {
  shared::SatelliteConfig config;
  std::filesystem::path folder;  // the satellite folder as a local path
};

struct StationConfig {
  std::string callsign;
  bool processBbs = false;
  shared::LoadRules rules;  // the browser's, with the web view's own maximum
  std::filesystem::path corvanDirectory;  // where CABINET.EQN lies
  std::vector<StationSatellite> satellites;

  // maxMessages: [Web] Maximum Messages (the web view pages through what the
  // browser's window would cut at its own maximum).
  static StationConfig read(const platform::Profile& ini);
  // The satellite of that name (without regard to case), else the first;
  // nullptr without satellites.
  const StationSatellite* satellite(std::string_view name) const;
};

// The folders of a satellite the web view offers files from (the message
// folders and the mail processor's POSTED), as paths.
std::vector<std::filesystem::path> offeredFolders(const StationSatellite& satellite);
shared::MessageFolders messageFolders(const StationSatellite& satellite);

// A satellite's directory, reloaded when its store files or hole lists
// change, or a message is filed or deleted.
class StationDirectory {
 public:
  // Loads when the folder's files changed since the last load; true when it
  // (re)loaded.
  bool refresh(const StationSatellite& satellite, const StationConfig& config);
  const shared::DirectoryList& list() const { return m_list; }
  const std::vector<shared::EquationView>& views() const { return m_views; }
  std::size_t loads() const { return m_loads; }

 private:
  shared::DirectoryList m_list;
  std::vector<shared::EquationView> m_views;
  std::string m_stamp;
  std::size_t m_loads = 0;
};

// What changed in a folder, as one text: the names, sizes and times of the
// files with the given upper-case extensions.
std::string folderStamp(const std::filesystem::path& folder, std::initializer_list<std::string_view> extensions);

}  // namespace corvan::web
