// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/directory_store.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <corvan/platform/paths.h>

namespace corvan::shared {

namespace fs = std::filesystem;

// Fills a directory list from a folder's numbered store files, highest number first, so when a
// file number occurs twice the record from the higher store file stays. Each record must pass the
// BBS filter before it is finished, counted and inserted. Hole lists and message files are matched
// to entries already in the list by their hexadecimal names, so those two passes have to run after
// loading.
bool keepEntry(const DirectoryEntry& e, const LoadRules& rules) {
  if (rules.loadBbs) return true;
  if (!e.destination) return true;
  // An empty callsign is held in every text, so without one no BBS entry is dropped.
  if (containsText(*e.destination, rules.callsign)) return true;
  return e.fileType != 1 && e.fileType != 2;
}

bool loadStoreBytes(std::span<const std::uint8_t> data, const LoadRules& rules, DirectoryList& list,
                    DirectoryStatistics& stats) {
  std::size_t pos = 0;
  StoreRecord record;
  while (pos < data.size()) {
    // The count in stats runs on across the files of a load, so the limit is for the whole
    // directory; false makes loadStore leave the remaining, lower-numbered files unread.
    if (stats.loaded >= rules.maxMessages) return false;
    const RecordStatus status = readStoreRecord(data, pos, record);
    // The reader has already moved pos to the next header or the end, so going on cannot repeat
    // the bad record.
    if (status == RecordStatus::Damaged) continue;
    if (status != RecordStatus::Entry) break;
    if (!keepEntry(record.entry, rules)) continue;
    finishEntry(record);
    stats.count(record.entry);
    list.insert(std::move(record.entry));
  }
  return true;
}

std::vector<std::uint32_t> storeFileNumbers(const fs::path& folder) {
  std::vector<std::uint32_t> numbers;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  int examined = 0;
  for (; !ec && it != end && examined < 1001; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string upper = upperCase(name);
    if (upper.size() < 8 || upper.compare(0, 4, "TAVO") != 0 || upper.compare(upper.size() - 4, 4, ".PFH") != 0)
      continue;
    ++examined;
    // "TAVO%04u": up to four digits right behind the prefix.
    std::uint32_t n = 0;
    std::size_t digits = 0;
    // The second test stops short of the extension: "TAVO12.PFH" has 10 characters, so only
    // positions 4 and 5 are looked at and n becomes 12.
    while (digits < 4 && 4 + digits < upper.size() - 4 && upper[4 + digits] >= '0' && upper[4 + digits] <= '9') {
      n = n * 10 + static_cast<std::uint32_t>(upper[4 + digits] - '0');
      ++digits;
    }
    if (digits > 0) numbers.push_back(n);
  }
  return numbers;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const fs::path& file, std::size_t maxBytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buf[65536];
  // A file longer than maxBytes is cut there, not refused. The last read may fall short and end
  // the loop, but gcount still adds the bytes it got.
  while (in && bytes.size() < maxBytes) {
    in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, maxBytes - bytes.size())));
    bytes.insert(bytes.end(), buf, buf + in.gcount());
  }
  return bytes;
}

StoreLoad loadStore(const fs::path& folder, const LoadRules& rules, DirectoryList& list,
                    DirectoryStatistics& stats) {
  const auto numbers = storeFileNumbers(folder);
  if (numbers.empty()) return StoreLoad::NoStoreFiles;
  const std::uint32_t high = *std::max_element(numbers.begin(), numbers.end());
  const std::uint32_t keep = rules.maxPfhFiles > 0 ? static_cast<std::uint32_t>(rules.maxPfhFiles) : 0;
  const std::uint32_t low = high > keep ? high - keep : 0;
  // The test compares n before lowering it, so the body sees high down to low inclusive and can
  // reach 0 without the unsigned count wrapping first. With high 12 and keep 5, low is 7 and the
  // files 12 to 7 are tried; gaps are skipped.
  for (std::uint32_t n = high + 1; n-- > low;) {
    char name[32];
    std::snprintf(name, sizeof name, "TAVO%04u.pfh", static_cast<unsigned>(n));
    const auto path = platform::findNoCase(folder, name);
    if (!path) continue;
    const auto bytes = readWholeFile(*path);
    if (!bytes) continue;
    if (!loadStoreBytes(*bytes, rules, list, stats)) break;
  }
  return StoreLoad::Loaded;
}

// At most eight digits keep the value within 32 bits, and 0 is refused like any text that is not a
// number.
std::optional<std::uint32_t> hexFileNumber(std::string_view stem) {
  if (stem.empty() || stem.size() > 8) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : stem) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    n = n * 16 + static_cast<std::uint32_t>(d);
  }
  if (n == 0) return std::nullopt;
  return n;
}

namespace {
std::uint32_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Calls fn(number, path) for each file in folder with that extension (any
// case) whose stem is a non-zero hexadecimal number.
template <typename Fn>
void forEachNumberedFile(const fs::path& folder, std::string_view upperExt, Fn fn) {
  // With the error code an unreadable folder simply yields no files instead of throwing.
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (upperCase(p.extension().string()) != upperExt) continue;
    if (const auto n = hexFileNumber(p.stem().string())) fn(*n, p);
  }
}
}  // namespace

std::optional<std::uint8_t> holeListPercent(std::span<const std::uint8_t> hol, std::uint32_t fileSize) {
  // Too short to hold a hole count: not a hole list (rather than a whole file).
  if (hol.size() < 8) return std::nullopt;
  std::uint32_t received = 0, previousEnd = 0;
  const std::size_t count = static_cast<std::size_t>(hol[6] | (hol[7] << 8));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 8 + 8 * i;
    // A list shorter than its count is used as far as its complete pairs go.
    if (at + 8 > hol.size()) break;
    const std::uint32_t start = le32(hol, at), end = le32(hol, at + 4);
    // Adds the stretch between the previous hole and this one, which relies on holes in ascending
    // order. One hole from 200 to 400 in a file of 1000 gives 200 here and 600 after the loop, so
    // 80 percent.
    received += start - previousEnd;
    previousEnd = end;
  }
  if (fileSize > previousEnd) received += fileSize - previousEnd;
  // A size of 0 leaves the percentage alone rather than divide by it.
  if (fileSize == 0) return std::nullopt;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(received * 100u) / fileSize);
}

void applyHoleLists(const fs::path& folder, DirectoryList& list) {
  forEachNumberedFile(folder, ".HOL", [&](std::uint32_t number, const fs::path& path) {
    DirectoryEntry* e = list.find(number);
    if (!e) return;
    // A hole list holds at most 2048 holes, its count field 65535: more
    // than that is not a hole list.
    const auto bytes = readWholeFile(path, 8 + 8 * 65535);
    if (!bytes) return;
    if (const auto pct = holeListPercent(*bytes, e->fileSize)) e->percent = *pct;
  });
}

void applyDiskMarks(const fs::path& folder, DirectoryList& list) {
  // The file's name alone sets the mark; its contents are not read.
  forEachNumberedFile(folder, ".MSG", [&](std::uint32_t number, const fs::path&) {
    if (DirectoryEntry* e = list.find(number)) e->diskMark = 1;
  });
}

}  // namespace corvan::shared
