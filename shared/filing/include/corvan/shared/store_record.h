// SPDX-License-Identifier: GPL-3.0-or-later
// Reading one record of the engine's directory store (TAVO%04u.PFH): a
// PACSAT File Header as the directory entry the programs work with. A
// finished download begins with the same header, so the mail processor reads
// its downloads with this reader too and both agree on every entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <corvan/shared/directory_entry.h>

namespace corvan::shared {

enum class RecordStatus {
  Entry,      // a complete entry was read
  Damaged,    // no header where one should start: skipped to the next magic bytes
  EndOfFile,  // no further record: end of data or a cut item
};

// One record as read: the entry with its texts as received, and the name
// (item 2, up to 8 characters) and extension (item 3, up to 3) set aside.
struct StoreRecord {
  DirectoryEntry entry;
  std::string name;
  std::string ext;
};

// Reads one store record at pos and moves pos behind it. With EndOfFile an
// entry cut inside an item's value is dropped. With Damaged pos is at the
// next header's magic bytes (or the end), so one bad record (a store written by an older
// engine, a damaged disk) does not hide the entries stored after it.
RecordStatus readStoreRecord(std::span<const std::uint8_t> data, std::size_t& pos, StoreRecord& record);

// Finishes a kept record as the programs hold it: the file name from items 2
// and 3 when item 38 gave none, and upper-case file name, destination and
// source.
void finishEntry(StoreRecord& record);

}  // namespace corvan::shared
