// SPDX-License-Identifier: GPL-3.0-or-later
// The keps store CORVAN.KEP: orbital elements of up to 50 satellites for the
// tracking program, kept by the updater and by the engine's keps capture.
//
// The file is exactly 50 records of 166 bytes (8300 bytes), no header; record
// i sits at byte offset 166 * i. Integers are little-endian, reals IEEE-754
// 64-bit little-endian. Byte layout of one record:
//
//   0  char[13] satellite name, NUL-terminated, at most 12 characters; empty = free slot
//  13  u16      catalog number (the key)
//  15  s32      element set number
//  19  s32      revolution number at epoch
//  23  f64      epoch: day of the year with fraction
//  31  f64      decay rate (revolutions per day squared)
//  39  f64      inclination (degrees)
//  47  f64      right ascension of the ascending node (degrees)
//  55  f64      eccentricity
//  63  f64      argument of perigee (degrees)
//  71  f64      mean anomaly (degrees)
//  79  f64      mean motion (revolutions per day)
//  87  f64      station field A (the tracking program's)
//  95  s16      epoch year, two digits
//  97  s16      station field B (the tracking program's)
//  99  s16      station field C (the tracking program's)
// 101  char[65] station text (the tracking program's)
//
// The station fields and the station text belong to the tracking program: we
// never set them, and carry them over byte for byte whenever a record's
// elements are replaced. Both text fields are kept as raw bytes for the same
// reason (whatever follows the NUL survives a rewrite).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvan::shared {

inline constexpr std::size_t kKepsRecordSize = 166;
inline constexpr std::size_t kKepsRecordCount = 50;
inline constexpr std::size_t kKepsStoreSize = kKepsRecordSize * kKepsRecordCount;  // 8300
inline constexpr std::size_t kKepsNameSize = 13;      // 12 characters and the NUL
inline constexpr std::size_t kKepsStationTextSize = 65;
inline constexpr std::int16_t kKepsStationFieldDefault = 9999;  // fields B and C of a new record

struct KepsRecord {
  std::array<char, kKepsNameSize> name{};
  std::uint16_t catalogNumber = 0;
  std::int32_t elementSet = 0;
  std::int32_t epochRev = 0;
  double epochDay = 0.0;
  double decayRate = 0.0;
  double inclination = 0.0;
  double raan = 0.0;
  double eccentricity = 0.0;
  double argPerigee = 0.0;
  double meanAnomaly = 0.0;
  double meanMotion = 0.0;
  double stationA = 0.0;
  std::int16_t epochYear = 0;
  std::int16_t stationB = kKepsStationFieldDefault;
  std::int16_t stationC = kKepsStationFieldDefault;
  std::array<char, kKepsStationTextSize> stationText{};

  // A slot whose name is empty (first byte 0) is free.
  bool isFree() const { return name[0] == '\0'; }
  // The name up to its NUL (all 13 bytes when the file holds none).
  std::string nameText() const;
  // Sets the name: at most 12 characters, the rest of the field zeroed.
  void setName(std::string_view text);
};

// Bitwise equality (reals compared by their bit patterns), so that a record
// read and written back compares equal to itself even with a NaN in it.
bool sameBytes(const KepsRecord& a, const KepsRecord& b);

// A new record: empty name, all numbers 0, fields B and C 9999.
KepsRecord newKepsRecord();

using KepsStore = std::array<KepsRecord, kKepsRecordCount>;

// A store of 50 new records.
KepsStore newKepsStore();

// Decodes one record from the first 166 bytes of data; nullopt when fewer.
std::optional<KepsRecord> decodeKepsRecord(std::span<const std::uint8_t> data);

// The 166 bytes of a record.
std::array<std::uint8_t, kKepsRecordSize> encodeKepsRecord(const KepsRecord& record);

// Decodes a store from file bytes. Every whole record present is read; slots
// beyond the data (a short or truncated file) are new records, so a damaged
// file loses only what is missing. Bytes beyond 8300 are ignored.
KepsStore decodeKepsStore(std::span<const std::uint8_t> data);

// The 8300 bytes of a store.
std::array<std::uint8_t, kKepsStoreSize> encodeKepsStore(const KepsStore& store);

// The year of a two-digit epoch year, as element sets count them: 57-99 are
// 1957-1999, 0-56 are 2000-2056. Other values are taken as they stand.
int fullEpochYear(std::int16_t year);

// True when candidate's epoch is later than stored's: a later year (two-digit
// years read by fullEpochYear, so 1999 comes before 2001), or the same year
// and a greater day. Every set is later than a new record's (no) epoch.
bool isLaterEpoch(const KepsRecord& candidate, const KepsRecord& stored);

// The record that replaces stored: candidate's elements with stored's name,
// station fields A, B, C and station text.
KepsRecord replaceElements(const KepsRecord& stored, const KepsRecord& candidate);

// The first occupied slot (non-empty name) with that catalog number, or -1.
// Free slots are not matched: a slot freed by the tracking program may keep
// its old catalog number, and matching it would hide the satellite for good.
int findCatalogSlot(const KepsStore& store, std::uint16_t catalogNumber);

// The first free slot, or -1 when all 50 are used.
int firstFreeSlot(const KepsStore& store);

// Reads the store file. nullopt when it cannot be opened or is not a regular
// file (opened without blocking, so a FIFO under the name is refused at once;
// the caller then starts from newKepsStore()); a short file reads as
// decodeKepsStore says.
std::optional<KepsStore> readKepsStoreFile(const std::filesystem::path& file);

// Writes all 8300 bytes atomically: a temporary file in the same folder,
// fsync, rename over the old file, so a reader never sees a short store.
// The old file's permissions are kept. A symlink is followed: its target is
// replaced, so that the link keeps pointing at the current store. False when
// it could not be written or the name (or the link's target) is there but not
// a regular file; the old file is then untouched.
bool writeKepsStoreFile(const std::filesystem::path& file, const KepsStore& store);

}  // namespace corvan::shared
