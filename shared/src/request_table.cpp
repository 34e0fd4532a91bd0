// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/request_table.h>

#include <algorithm>
#include <array>

#include <corvan/shared/atomic_file.h>

namespace corvan::shared {

namespace {
using namespace request_status;

// Keeps a fixed-size table of file requests in a raw byte buffer, each record holding a file
// number, a time stamp and a status byte, numbers low byte first. A file number of 0 marks a free
// record. Lookups go through a linear search; the two setters update the record found or else take
// over the one that is easiest to give up. The status byte combines a code with flags, so code is
// compared after masking. Loading and saving copy whole records between the table and a file.
std::uint32_t getLe32(std::span<const std::uint8_t> b, std::size_t pos) {
  return static_cast<std::uint32_t>(b[pos]) | static_cast<std::uint32_t>(b[pos + 1]) << 8 |
         static_cast<std::uint32_t>(b[pos + 2]) << 16 | static_cast<std::uint32_t>(b[pos + 3]) << 24;
}

void putLe32(std::span<std::uint8_t> b, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::array<std::string_view, 11> kWords{" ",     "NEVER", "ERROR", "DOWNLOADED", "GRAB", "AUTO3",
                                                  "AUTO2", "AUTO1", "AUTO",  "PRIORITY",   "MINE"};
}  // namespace

// The byte is used as it comes, without masking off flags; from 11 upwards the result is an empty
// view.
std::string_view statusWord(std::uint8_t code) { return code < kWords.size() ? kWords[code] : std::string_view{}; }

char engineStatusLetter(std::uint8_t code) {
  switch (code) {
    case kNever: return 'N';
    case kDownloaded: return 'D';
    case kAuto3: return '3';
    case kAuto2: return '2';
    case kAuto1: return '1';
    case kAuto: return 'A';
    case kPriority: return 'P';
    case kMine: return 'M';
    // GRAB and every code not listed share this letter.
    default: return 'g';
  }
}

char browserStatusLetter(std::uint8_t code) {
  // The code is the index into the string: 4 gives 'g' and 7 gives '1'.
  static constexpr char kLetters[] = "ENEDg321APM";
  return code <= kMine ? kLetters[code] : '?';
}

// Counts whole records only and caps the number, so bytes beyond the last full record are never
// touched.
std::size_t requestRecordCount(std::span<const std::uint8_t> table) {
  return std::min(table.size() / kRequestRecordSize, kRequestRecordCount);
}

// The index must be below requestRecordCount, as nothing is checked here. The number is at byte 0,
// the time at 4 and the status at 8 of the record.
RequestRecord readRequestRecord(std::span<const std::uint8_t> table, std::size_t index) {
  std::size_t pos = index * kRequestRecordSize;
  return RequestRecord{getLe32(table, pos), getLe32(table, pos + 4), table[pos + 8]};
}

void writeRequestRecord(std::span<std::uint8_t> table, std::size_t index, const RequestRecord& record) {
  std::size_t pos = index * kRequestRecordSize;
  putLe32(table, pos, record.fileNumber);
  putLe32(table, pos + 4, record.timeStamp);
  table[pos + 8] = record.status;
}

std::optional<std::size_t> findRequestRecord(std::span<const std::uint8_t> table, std::uint32_t fileNumber) {
  // Free records hold 0, so searching for 0 would return one of them as if it were a file.
  if (fileNumber == 0) return std::nullopt;
  const std::size_t n = requestRecordCount(table);
  for (std::size_t i = 0; i < n; ++i)
    if (getLe32(table, i * kRequestRecordSize) == fileNumber) return i;
  return std::nullopt;
}

std::optional<RequestRecord> lookupRequestRecord(std::span<const std::uint8_t> table, std::uint32_t fileNumber) {
  auto i = findRequestRecord(table, fileNumber);
  if (!i) return std::nullopt;
  return readRequestRecord(table, *i);
}

// A file without a record counts as GRAB. For a known file the whole byte is returned, flags
// included.
std::uint8_t lookupStatusByte(std::span<const std::uint8_t> table, std::uint32_t fileNumber) {
  auto r = lookupRequestRecord(table, fileNumber);
  return r ? r->status : kGrab;
}

namespace {
// How readily a record gives way to a new file, lowest first: free records,
// then those that hold nothing wanted (none, NEVER, ERROR, GRAB), then
// finished downloads, and wanted files only when nothing else is left.
int reuseRank(std::span<const std::uint8_t> table, std::size_t index) {
  const std::size_t pos = index * kRequestRecordSize;
  if (getLe32(table, pos) == 0) return 0;
  const std::uint8_t code = table[pos + 8] & kCodeMask;
  if (isWantedStatus(code)) return 3;
  return code == kDownloaded ? 2 : 1;
}

// The record a new file takes over; `displaced` (when given) receives the
// record it held when that was another file's.
std::size_t takeOver(std::span<const std::uint8_t> table, RequestRecord* displaced) {
  // The result is used without a test, so the table must have at least one record; both setters
  // check that before calling.
  const std::size_t i = *requestRecordToReuse(table);
  if (displaced) {
    const RequestRecord old = readRequestRecord(table, i);
    // A free record leaves *displaced as the caller set it, so it should be preset to something
    // recognisable.
    if (old.fileNumber != 0) *displaced = old;
  }
  return i;
}
}  // namespace

// Picks the lowest reuse rank and, within that rank, the oldest time stamp. Empty only for a table
// without records.
std::optional<std::size_t> requestRecordToReuse(std::span<const std::uint8_t> table) {
  const std::size_t n = requestRecordCount(table);
  if (n == 0) return std::nullopt;
  std::size_t best = 0;
  int bestRank = reuseRank(table, 0);
  std::uint32_t bestTime = getLe32(table, 4);
  // Rank 0 with time 0 cannot be beaten, so the search stops there instead of ranking the rest of
  // the table.
  for (std::size_t i = 1; i < n && (bestRank != 0 || bestTime != 0); ++i) {
    const int rank = reuseRank(table, i);
    const std::uint32_t t = getLe32(table, i * kRequestRecordSize + 4);
    // Time decides only between equal ranks: an ERROR record of time 900 is given up before a
    // finished download of time 100. On a full tie the lower index stays.
    if (rank < bestRank || (rank == bestRank && t < bestTime)) {
      best = i;
      bestRank = rank;
      bestTime = t;
    }
  }
  return best;
}

// Records a request and returns the code now in force, which need not be the one asked for.
// Returns 0 without touching the table when the file number is 0 or there are no records.
std::uint8_t SetRequestStatus(std::span<std::uint8_t> table, std::uint32_t fileNumber, std::uint8_t status,
                              std::uint32_t now, RequestRecord* displaced) {
  if (fileNumber == 0 || requestRecordCount(table) == 0) return 0;
  const std::uint8_t code = status & kCodeMask;
  std::uint8_t byte = static_cast<std::uint8_t>(code | kChangedFlag);
  if (isWantedStatus(code)) byte |= kRequestedFlag;

  if (auto i = findRequestRecord(table, fileNumber)) {
    RequestRecord r = readRequestRecord(table, *i);
    // A finished download is not downgraded by a request; the record stays as it is and the caller
    // learns this from the result. SetFileStatus can still overwrite it.
    if ((r.status & kCodeMask) == kDownloaded) return kDownloaded;
    // The requested flag survives a change of code, for example to ERROR, but NEVER and GRAB drop
    // it.
    if (code != kNever && code != kGrab) byte |= r.status & kRequestedFlag;
    // Only the status changes; the time stamp stays that of the record's creation, and
    // requestRecordToReuse judges age by it.
    r.status = byte;
    writeRequestRecord(table, *i, r);
    return code;
  }
  writeRequestRecord(table, takeOver(table, displaced), RequestRecord{fileNumber, now, byte});
  return code;
}

// Unlike SetRequestStatus, this replaces the status even of a finished download and does not carry
// over an earlier requested flag.
bool SetFileStatus(std::span<std::uint8_t> table, std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now,
                   RequestRecord* displaced) {
  if (fileNumber == 0 || requestRecordCount(table) == 0) return false;
  code &= kCodeMask;
  std::uint8_t byte = static_cast<std::uint8_t>(code | kChangedFlag);
  if (isWantedStatus(code)) byte |= kRequestedFlag;
  if (auto i = findRequestRecord(table, fileNumber)) {
    RequestRecord r = readRequestRecord(table, *i);
    r.status = byte;
    writeRequestRecord(table, *i, r);
    return true;
  }
  writeRequestRecord(table, takeOver(table, displaced), RequestRecord{fileNumber, now, byte});
  return true;
}

// The file holds the records exactly as the table does: both codecs copy
// whole records (a short file leaves the rest of the table free).
void decodeTavoInf(std::span<std::uint8_t> table, std::span<const std::uint8_t> fileBytes) {
  const std::size_t n = requestRecordCount(table) * kRequestRecordSize;
  // Dividing and multiplying again rounds down to whole records, so a file cut off in the middle
  // of one does not leave half a record in the table.
  const std::size_t present = std::min(n, fileBytes.size() / kRequestRecordSize * kRequestRecordSize);
  std::copy_n(fileBytes.begin(), present, table.begin());
  // Zero bytes give file number 0, which is a free record; this also removes whatever the table
  // held before.
  std::fill(table.begin() + static_cast<std::ptrdiff_t>(present), table.begin() + static_cast<std::ptrdiff_t>(n), 0);
}

// The result has the full table size whatever the size of table, with free records behind the
// copied ones.
std::vector<std::uint8_t> encodeTavoInf(std::span<const std::uint8_t> table, ChangedFlag changed) {
  std::vector<std::uint8_t> out(kRequestTableSize, 0);
  const std::size_t n = requestRecordCount(table) * kRequestRecordSize;
  std::copy_n(table.begin(), n, out.begin());
  // The flag is cleared in the copy only; table keeps its own flags. The loop starts at 8 because
  // that is the status byte of the first record.
  if (changed == ChangedFlag::Clear)
    for (std::size_t at = 8; at < n; at += kRequestRecordSize) out[at] &= static_cast<std::uint8_t>(~kChangedFlag);
  return out;
}

// When the file cannot be read the table is still emptied, and false tells that apart from a file
// that was read.
bool readTavoInf(const std::filesystem::path& path, std::span<std::uint8_t> table) {
  auto bytes = readWholeFile(path);
  decodeTavoInf(table, bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>{});
  return bytes.has_value();
}

bool writeTavoInf(const std::filesystem::path& path, std::span<const std::uint8_t> table, ChangedFlag changed) {
  return writeFileAtomically(path, encodeTavoInf(table, changed));
}

}  // namespace corvan::shared
