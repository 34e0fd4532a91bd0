// SPDX-License-Identifier: GPL-3.0-or-later
// A satellite's directory in memory, as the programs that show it hold it:
// one entry per file number, highest number first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <corvan/shared/directory_entry.h>

namespace corvan::shared {

// Entries ordered by file number, highest first. A number occurs once: the
// entry loaded first stays. Entries keep their address while they are in the
// list, so the display list can point at them.
class DirectoryList {
 public:
  using Map = std::map<std::uint32_t, DirectoryEntry, std::greater<std::uint32_t>>;

  // Inserts the entry in order; false (and the entry is dropped) when its
  // file number is already present.
  bool insert(DirectoryEntry entry);
  DirectoryEntry* find(std::uint32_t fileNumber);
  const DirectoryEntry* find(std::uint32_t fileNumber) const;
  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() { m_entries.clear(); }

  // Walks highest number first.
  Map::iterator begin() { return m_entries.begin(); }
  Map::iterator end() { return m_entries.end(); }
  Map::const_iterator begin() const { return m_entries.begin(); }
  Map::const_iterator end() const { return m_entries.end(); }

 private:
  Map m_entries;
};

// The counters of the statistics dialog, reset before each load. 16-bit as
// the dialog shows them.
struct DirectoryStatistics {
  std::uint16_t loaded = 0;
  std::uint16_t bbs = 0;         // types 1 and 2
  std::uint16_t log = 0;         // type 3 and types 200 and above
  std::uint16_t user = 0;        // every other type
  std::uint16_t compressed = 0;  // any non-zero compression
  std::uint16_t pkpak = 0;
  std::uint16_t pkzip = 0;
  std::uint16_t lha = 0;
  std::uint16_t otherCompression = 0;
  std::uint16_t markedForDownload = 0;

  // Counts one loaded entry (loaded, file type and compression counters).
  void count(const DirectoryEntry& entry);
};

}  // namespace corvan::shared
