// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the engine's directory store (TAVO%04u.PFH files of PACSAT File
// Headers), the download percentages from the .HOL hole lists and the disk
// marks from the message folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include <corvan/shared/directory_list.h>
#include <corvan/shared/store_record.h>

namespace corvan::shared {

struct LoadRules {
  bool loadBbs = false;       // also BBS messages for other stations
  std::string callsign;       // the station's callsign
  int maxPfhFiles = 3;        // older store files read besides the newest
  int maxMessages = 450;      // entries loaded at most
};

// The keep rule: every entry unless it is a BBS message (type 1 or 2) with a
// destination (as received) that does not hold the callsign, and BBS
// messages are not wanted.
bool keepEntry(const DirectoryEntry& entry, const LoadRules& rules);

// Reads every record of one store file into the list. Entries that pass the
// keep rule are counted and inserted (a duplicate number is counted, then
// dropped). Returns false when maxMessages was reached and no more files may
// be read.
bool loadStoreBytes(std::span<const std::uint8_t> data, const LoadRules& rules, DirectoryList& list,
                    DirectoryStatistics& stats);

// The numbers of the store files in folder: names "TAVO*.PFH" (any case) with
// the up to four digits behind "TAVO". At most 1001 names are looked at.
std::vector<std::uint32_t> storeFileNumbers(const std::filesystem::path& folder);

enum class StoreLoad { Loaded, NoStoreFiles };

// Reads the newest store file and maxPfhFiles older ones, newest first.
StoreLoad loadStore(const std::filesystem::path& folder, const LoadRules& rules, DirectoryList& list,
                    DirectoryStatistics& stats);

// Sets percent of each loaded entry that has a hole list "%lX.HOL" in folder.
void applyHoleLists(const std::filesystem::path& folder, DirectoryList& list);

// The received share of a file from the bytes of its .HOL file; nullopt when
// the size is 0 (nothing to divide by) or the data is too short for a count.
std::optional<std::uint8_t> holeListPercent(std::span<const std::uint8_t> hol, std::uint32_t fileSize);

// Sets diskMark 1 on each loaded entry whose "%lX.MSG" lies in folder.
void applyDiskMarks(const std::filesystem::path& folder, DirectoryList& list);

// A file name stem that is a non-zero hexadecimal number (at most 8 digits).
std::optional<std::uint32_t> hexFileNumber(std::string_view stem);

// Reads a whole file (at most maxBytes); nullopt when it cannot be opened.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes = 64u << 20);

}  // namespace corvan::shared
