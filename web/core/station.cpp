// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/station.h"

#include <sys/stat.h>

#include <algorithm>

#include <corvan/platform/paths.h>

namespace corvan::web {

namespace fs = std::filesystem;

// Reads the station's settings into plain values and keeps one satellite's directory loaded from
// its folder. read fills the configuration once; satellite and offeredFolders answer from it.
// StationDirectory::refresh builds a text stamp of the files it depends on and reloads the list
// and the views only when that text differs from the one of the last load.
StationConfig StationConfig::read(const platform::Profile& ini) {
  StationConfig c;
  const auto filing = shared::FilingRules::read(ini);
  c.callsign = filing.callsign;
  c.processBbs = filing.processBbs;
  c.rules.callsign = filing.callsign;
  c.rules.loadBbs = ini.getInt("Cabinet", "Load BBS", 0) == 1;
  // The Web key wins over the Cabinet key; 3 holds when neither is set.
  c.rules.maxPfhFiles = ini.getInt("Web", "Maximum PFH Files", ini.getInt("Cabinet", "Maximum PFH Files", 3));
  c.rules.maxMessages = std::clamp(ini.getInt("Web", "Maximum Messages", 20000), 1, 65535);
  c.corvanDirectory =
      platform::fromStoredPath(ini.getString("General", "Corvan Directory", ".", platform::kMaxPathChars));
  // Satellites are numbered from 1 in the profile, and the clamp bounds the loop: a negative count
  // reads none, 500 reads 100.
  const int count = std::clamp(ini.getInt("General", "Satellites", 0), 0, 100);
  for (int n = 1; n <= count; ++n) {
    StationSatellite s;
    s.config = shared::SatelliteConfig::read(ini, n);
    std::error_code ec;
    s.folder = fs::absolute(platform::fromStoredPath(s.config.satelliteDirectory), ec);
    c.satellites.push_back(std::move(s));
  }
  return c;
}

// The pointer leads into the satellites vector, so it holds only while that vector is left
// unchanged.
const StationSatellite* StationConfig::satellite(std::string_view name) const {
  const std::string wanted = shared::upperCase(name);
  for (const auto& s : satellites)
    if (shared::upperCase(s.config.name) == wanted) return &s;
  return satellites.empty() ? nullptr : &satellites.front();
}

shared::MessageFolders messageFolders(const StationSatellite& s) {
  return shared::MessageFolders::from(s.config, s.folder);
}

std::vector<fs::path> offeredFolders(const StationSatellite& s) {
  const auto f = messageFolders(s);
  std::vector<fs::path> out;
  // The order of this list is kept in the result. Folders that share one path appear once, so
  // their files are not offered twice.
  for (const auto& p : {f.message, f.myMessage, f.bbs, f.keps, f.image, f.binary, s.folder / shared::kPostedFolder}) {
    if (p.empty() || std::find(out.begin(), out.end(), p) != out.end()) continue;
    out.push_back(p);
  }
  return out;
}

// Gives one "name:size:seconds.nanoseconds/" piece per matching file. Extensions are compared
// after upper-casing the file's own, so a lower-case one in the argument would match nothing. A
// folder that cannot be opened gives an empty text.
std::string folderStamp(const fs::path& folder, std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> parts;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string ext = shared::upperCase(it->path().extension().string());
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0) continue;
    parts.push_back(it->path().filename().string() + ":" + std::to_string(st.st_size) + ":" +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  // Directory iteration has no fixed order; without the sort an unchanged folder could give a
  // different stamp.
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (const auto& p : parts) out += p + "/";
  return out;
}

namespace {

// A folder's own time: it changes when a file is made, renamed or removed
// there, which is all a disk mark depends on.
std::string folderTime(const fs::path& folder) {
  struct stat st {};
  // The "-" stands for a folder that cannot be looked at, so its later creation changes the stamp
  // and brings a reload.
  if (::stat(folder.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

bool StationDirectory::refresh(const StationSatellite& satellite, const StationConfig& config) {
  const auto folders = messageFolders(satellite);
  // The store files and hole lists change in place: each is looked at.
  std::string stamp = satellite.folder.string() + "|" + folderStamp(satellite.folder, {".PFH", ".HOL"}) + "|" +
                      folderTime(folders.message) + "|" + folderTime(folders.myMessage) + "|" +
                      folderStamp(config.corvanDirectory, {".EQN"});
  if (stamp == m_stamp && m_loads > 0) return false;
  // The stamp was taken before the files are read: a file that changes during the load differs
  // from it at the next call and is loaded then.
  m_stamp = std::move(stamp);
  m_list.clear();
  shared::DirectoryStatistics stats;
  // The list must be filled first, since the hole lists and disk marks are applied to the entries
  // already in it.
  shared::loadStore(satellite.folder, config.rules, m_list, stats);
  shared::applyHoleLists(satellite.folder, m_list);
  shared::applyDiskMarks(folders.message, m_list);
  if (!satellite.config.myMessageDirectory.empty()) shared::applyDiskMarks(folders.myMessage, m_list);
  m_views = shared::loadEquationViews(config.corvanDirectory).views;
  ++m_loads;
  return true;
}

}  // namespace corvan::web
