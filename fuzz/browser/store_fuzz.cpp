// SPDX-License-Identifier: GPL-3.0-or-later
// The directory store reader and the hole-list percentage over arbitrary
// bytes: reading must stay inside the data, keep its field limits and never
// loop without moving on.
#include <cstdint>
#include <cstdlib>

#include "core/store_loader.h"

using namespace corvan::browser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::size_t pos = 0;
  StoreRecord record;
  while (pos < size) {
    const std::size_t before = pos;
    const auto status = readStoreRecord(bytes, pos, record);
    if (pos <= before || pos > size) std::abort();
    if (status == RecordStatus::Damaged) continue;
    if (status != RecordStatus::Entry) break;
    finishEntry(record);
    if (record.entry.fileName.size() > 13 || record.entry.uploader.size() > 6) std::abort();
  }
  for (bool loadBbs : {false, true}) {
    LoadRules rules;
    rules.loadBbs = loadBbs;
    rules.callsign = "G4KLX";
    rules.maxMessages = 50;
    DirectoryList list;
    DirectoryStatistics stats;
    loadStoreBytes(bytes, rules, list, stats);
    if (stats.loaded > 50 || list.size() > stats.loaded) std::abort();
  }
  for (std::uint32_t fileSize : {0u, 1u, 1000u, 0xFFFFFFFFu}) {
    const auto pct = holeListPercent(bytes, fileSize);
    if (fileSize == 0 && pct) std::abort();
  }
  return 0;
}
