// SPDX-License-Identifier: GPL-3.0-or-later
// The table of download wishes that the engine and the browser share: 1000
// packed records of file number (4 bytes), time stamp (4 bytes, seconds since
// 1970 when the record was taken for the file, 0 in a free record) and status
// byte, little-endian. The same 9000 bytes, record by record, are TAVO.INF.
//
// The table normally lives in a shared block that either program may have
// allocated, so every function here works on a span of the caller's bytes
// (the caller holds the block's lock). A span shorter than 9000 bytes is taken
// as the whole records it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvan::shared {

inline constexpr std::size_t kRequestRecordSize = 9;
inline constexpr std::size_t kRequestRecordCount = 1000;
inline constexpr std::size_t kRequestTableSize = kRequestRecordSize * kRequestRecordCount;  // 9000

// A private table (a copy taken when the other program leaves, or a test's).
using RequestTableStorage = std::array<std::uint8_t, kRequestTableSize>;

// Status codes: the low four bits of the status byte. 5..10 are the wanted
// statuses; a higher code ranks higher.
namespace request_status {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kNever = 1;
inline constexpr std::uint8_t kError = 2;
inline constexpr std::uint8_t kDownloaded = 3;
inline constexpr std::uint8_t kGrab = 4;
inline constexpr std::uint8_t kAuto3 = 5;
inline constexpr std::uint8_t kAuto2 = 6;
inline constexpr std::uint8_t kAuto1 = 7;
inline constexpr std::uint8_t kAuto = 8;
inline constexpr std::uint8_t kPriority = 9;
inline constexpr std::uint8_t kMine = 10;

inline constexpr std::uint8_t kCodeMask = 0x0F;
inline constexpr std::uint8_t kRequestedFlag = 0x10;  // a download of the file was requested
inline constexpr std::uint8_t kChangedFlag = 0x80;    // changed since the browser last saved TAVO.INF
}  // namespace request_status

inline bool isWantedStatus(std::uint8_t code) { return code >= 5 && code <= 10; }

// The browser's word for a code (" ", "NEVER", ..., "MINE"); "" for codes above 10.
std::string_view statusWord(std::uint8_t code);
// The engine's log letter: 1 'N', 3 'D', 5 '3', 6 '2', 7 '1', 8 'A', 9 'P', 10 'M', else 'g'.
char engineStatusLetter(std::uint8_t code);
// The browser's list letter: 0 and 2 'E', 1 'N', 3 'D', 4 'g', 5 '3' ... 10 'M'; '?' above 10.
char browserStatusLetter(std::uint8_t code);

struct RequestRecord {
  std::uint32_t fileNumber = 0;
  std::uint32_t timeStamp = 0;
  std::uint8_t status = 0;
  bool operator==(const RequestRecord&) const = default;
};

// Number of whole records in the span, at most 1000.
std::size_t requestRecordCount(std::span<const std::uint8_t> table);

// Record index (0..count-1), read and written field by field.
RequestRecord readRequestRecord(std::span<const std::uint8_t> table, std::size_t index);
void writeRequestRecord(std::span<std::uint8_t> table, std::size_t index, const RequestRecord& record);

// The index of the first record holding fileNumber; nullopt for file number 0
// or when there is none.
std::optional<std::size_t> findRequestRecord(std::span<const std::uint8_t> table, std::uint32_t fileNumber);
std::optional<RequestRecord> lookupRequestRecord(std::span<const std::uint8_t> table, std::uint32_t fileNumber);

// The browser's lookup: the record's status byte, or GRAB (4, no flags) when
// the file has no record.
std::uint8_t lookupStatusByte(std::span<const std::uint8_t> table, std::uint32_t fileNumber);

// The record a new file takes over. Free records (file number 0) go first,
// then records of files nobody waits for (none, NEVER, ERROR, GRAB), then
// DOWNLOADED ones, and a wanted file's record (AUTO3..MINE) only when the
// table holds nothing else; within each, the smallest time stamp (unsigned),
// the first of equal ones. nullopt for an empty span.
std::optional<std::size_t> requestRecordToReuse(std::span<const std::uint8_t> table);

// The engine's writer. Codes 5..10 get the requested flag, 1 and 4 lose it,
// others keep the old byte's; every write sets the changed flag. A file whose
// code is DOWNLOADED keeps its record untouched. A file without a record takes
// over requestRecordToReuse() with time stamp now; when that record held
// another file, it is copied to *displaced (if given; left alone otherwise).
// Only the low four bits of status are used. Returns the code now held; 0 for
// file number 0 or a table without records.
std::uint8_t SetRequestStatus(std::span<std::uint8_t> table, std::uint32_t fileNumber, std::uint8_t status,
                              std::uint32_t now, RequestRecord* displaced = nullptr);

// The browser's writer: the byte becomes code | 0x80, plus 0x10 for 5..10,
// whatever was there before (DOWNLOADED included); the time stamp of an
// existing record is kept, a taken-over record gets now (and *displaced as
// above). False (nothing written) for file number 0 or a table without records.
bool SetFileStatus(std::span<std::uint8_t> table, std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now,
                   RequestRecord* displaced = nullptr);

// TAVO.INF as bytes: the whole records present are decoded field by field into
// the table; every record the data does not hold completely becomes zero. So a
// missing or short file gives zero records where its data ends.
void decodeTavoInf(std::span<std::uint8_t> table, std::span<const std::uint8_t> fileBytes);

enum class ChangedFlag { Keep, Clear };
// The 9000 bytes of TAVO.INF for the table (records the span lacks are zero).
// The engine keeps the changed flag; the browser clears it.
std::vector<std::uint8_t> encodeTavoInf(std::span<const std::uint8_t> table, ChangedFlag changed);

// Reads the file at path into the table (see decodeTavoInf). False when the
// file could not be opened (the table is then all zero).
bool readTavoInf(const std::filesystem::path& path, std::span<std::uint8_t> table);

// Writes the table to path, replacing the file atomically. False on failure
// (the old file then stays as it was).
bool writeTavoInf(const std::filesystem::path& path, std::span<const std::uint8_t> table, ChangedFlag changed);

// A view of a table in the caller's bytes (a locked shared block or a
// RequestTableStorage); the same operations as the functions above.
class RequestTable {
 public:
  explicit RequestTable(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}
  std::span<std::uint8_t> bytes() const { return m_bytes; }
  std::size_t recordCount() const { return requestRecordCount(m_bytes); }
  std::optional<RequestRecord> lookup(std::uint32_t fileNumber) const { return lookupRequestRecord(m_bytes, fileNumber); }
  std::uint8_t statusByte(std::uint32_t fileNumber) const { return lookupStatusByte(m_bytes, fileNumber); }
  std::uint8_t setRequestStatus(std::uint32_t fileNumber, std::uint8_t status, std::uint32_t now) const {
    return SetRequestStatus(m_bytes, fileNumber, status, now);
  }
  bool setFileStatus(std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now) const {
    return SetFileStatus(m_bytes, fileNumber, code, now);
  }

 private:
  std::span<std::uint8_t> m_bytes;
};

}  // namespace corvan::shared
