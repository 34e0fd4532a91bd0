// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/directory_list.h>

namespace corvan::shared {

// Holds directory entries by file number, where the first entry inserted under a number stays and
// a later one is refused with false, and tallies entries by type and compression.
bool DirectoryList::insert(DirectoryEntry entry) {
  const auto number = entry.fileNumber;
  return m_entries.try_emplace(number, std::move(entry)).second;
}

DirectoryEntry* DirectoryList::find(std::uint32_t fileNumber) {
  auto it = m_entries.find(fileNumber);
  return it == m_entries.end() ? nullptr : &it->second;
}

const DirectoryEntry* DirectoryList::find(std::uint32_t fileNumber) const {
  auto it = m_entries.find(fileNumber);
  return it == m_entries.end() ? nullptr : &it->second;
}

void DirectoryStatistics::count(const DirectoryEntry& entry) {
  ++loaded;
  if (entry.fileType == 1 || entry.fileType == 2)
    ++bbs;
  else if (entry.fileType == 3 || entry.fileType >= 200)
    ++log;
  else
    ++user;
  // Compression 0 returns here, ahead of the compressed total at the end, so that total grows only
  // together with one of the four kinds.
  switch (entry.compression) {
    case 0: return;
    case 1: ++pkpak; break;
    case 2: ++pkzip; break;
    case 3: ++lha; break;
    default: ++otherCompression; break;
  }
  ++compressed;
}

}  // namespace corvan::shared
