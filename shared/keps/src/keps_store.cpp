// SPDX-License-Identifier: GPL-3.0-or-later
// Field-by-field codec of the keps store: every value is read and written at
// its own offset, little-endian, never through a struct laid over the bytes.
#include <corvan/shared/keps_store.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace corvan::shared {

namespace {

// Offsets of the record's fields.
constexpr std::size_t kOffName = 0;
constexpr std::size_t kOffCatalog = 13;
constexpr std::size_t kOffElementSet = 15;
constexpr std::size_t kOffEpochRev = 19;
constexpr std::size_t kOffEpochDay = 23;
constexpr std::size_t kOffDecayRate = 31;
constexpr std::size_t kOffInclination = 39;
constexpr std::size_t kOffRaan = 47;
constexpr std::size_t kOffEccentricity = 55;
constexpr std::size_t kOffArgPerigee = 63;
constexpr std::size_t kOffMeanAnomaly = 71;
constexpr std::size_t kOffMeanMotion = 79;
constexpr std::size_t kOffStationA = 87;
constexpr std::size_t kOffEpochYear = 95;
constexpr std::size_t kOffStationB = 97;
constexpr std::size_t kOffStationC = 99;
constexpr std::size_t kOffStationText = 101;
// Ties the last field to the record's end, so a changed text size fails the build. The offsets
// above it have to be kept in step with the field widths by hand: 23 + 8 = 31 for the epoch day.
static_assert(kOffStationText + kKepsStationTextSize == kKepsRecordSize);

// Reads little-endian values from one whole record. Each field's offset and
// size are fixed when the code is built and checked against the record's size
// then, so a read is straight-line code with no test at run time.
class RecordReader {
 public:
  // Keeps a view of the caller's bytes, not a copy, so the buffer must outlive the reader.
  explicit RecordReader(std::span<const std::uint8_t, kKepsRecordSize> bytes) : m_bytes(bytes) {}

  template <std::size_t Offset, std::size_t Size>
  std::uint64_t uint() const {
    static_assert(Size <= 8 && Offset + Size <= kKepsRecordSize);
    return [this]<std::size_t... I>(std::index_sequence<I...>) {
      // Each byte is widened before the shift, since a plain byte would be promoted to int and a
      // shift by 32 or more would be undefined. The first byte is the lowest: 39 30 hex gives
      // 0x3039, 12345.
      return ((std::uint64_t{m_bytes[Offset + I]} << (8 * I)) | ...);
    }(std::make_index_sequence<Size>{});
  }
  template <std::size_t Offset>
  std::uint16_t u16() const { return static_cast<std::uint16_t>(uint<Offset, 2>()); }
  template <std::size_t Offset>
  std::int16_t s16() const { return static_cast<std::int16_t>(u16<Offset>()); }
  template <std::size_t Offset>
  std::int32_t s32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(uint<Offset, 4>())); }
  template <std::size_t Offset>
  double f64() const { return std::bit_cast<double>(uint<Offset, 8>()); }
  template <std::size_t Offset, std::size_t N>
  void text(std::array<char, N>& out) const {
    static_assert(Offset + N <= kKepsRecordSize);
    // Copies all N characters, with whatever follows a terminator, so a record read and written
    // again keeps those bytes.
    std::memcpy(out.data(), m_bytes.data() + Offset, N);
  }

 private:
  std::span<const std::uint8_t, kKepsRecordSize> m_bytes;
};

// The mirror of RecordReader: it writes straight into the caller's array, and uint keeps just the
// low Size bytes of its value, lowest first, so -2 as s16 becomes FE FF.
class RecordWriter {
 public:
  explicit RecordWriter(std::array<std::uint8_t, kKepsRecordSize>& bytes) : m_bytes(bytes) {}

  template <std::size_t Offset, std::size_t Size>
  void uint(std::uint64_t v) {
    static_assert(Size <= 8 && Offset + Size <= kKepsRecordSize);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((m_bytes[Offset + I] = static_cast<std::uint8_t>(v >> (8 * I))), ...);
    }(std::make_index_sequence<Size>{});
  }
  template <std::size_t Offset>
  void u16(std::uint16_t v) { uint<Offset, 2>(v); }
  template <std::size_t Offset>
  void s16(std::int16_t v) { uint<Offset, 2>(static_cast<std::uint16_t>(v)); }
  template <std::size_t Offset>
  void s32(std::int32_t v) { uint<Offset, 4>(static_cast<std::uint32_t>(v)); }
  template <std::size_t Offset>
  void f64(double v) { uint<Offset, 8>(std::bit_cast<std::uint64_t>(v)); }
  template <std::size_t Offset, std::size_t N>
  void text(const std::array<char, N>& in) {
    static_assert(Offset + N <= kKepsRecordSize);
    std::memcpy(m_bytes.data() + Offset, in.data(), N);
  }

 private:
  std::array<std::uint8_t, kKepsRecordSize>& m_bytes;
};

}  // namespace

// Stops at the first NUL, or takes the whole array when there is none.
std::string KepsRecord::nameText() const {
  const auto end = std::find(name.begin(), name.end(), '\0');
  return std::string(name.begin(), end);
}

// Cuts the text to one character less than the field, which leaves a closing NUL. The fill comes
// first so that no letters of a longer old name stay behind a shorter new one.
void KepsRecord::setName(std::string_view text) {
  name.fill('\0');
  const std::size_t n = std::min(text.size(), kKepsNameSize - 1);
  std::copy_n(text.begin(), n, name.begin());
}

// Compares the encoded form, not the numbers: 0.0 and -0.0 differ, a NaN equals the same NaN, and
// characters behind a name's NUL count too.
bool sameBytes(const KepsRecord& a, const KepsRecord& b) {
  return encodeKepsRecord(a) == encodeKepsRecord(b);
}

KepsRecord newKepsRecord() { return KepsRecord{}; }

KepsStore newKepsStore() {
  KepsStore store;
  store.fill(newKepsRecord());
  return store;
}

// Only the length can make this fail; the field values are not checked. In a longer span the bytes
// after the first record are ignored.
std::optional<KepsRecord> decodeKepsRecord(std::span<const std::uint8_t> data) {
  if (data.size() < kKepsRecordSize) return std::nullopt;
  const RecordReader r(data.first<kKepsRecordSize>());
  KepsRecord k;
  r.text<kOffName>(k.name);
  k.catalogNumber = r.u16<kOffCatalog>();
  k.elementSet = r.s32<kOffElementSet>();
  k.epochRev = r.s32<kOffEpochRev>();
  k.epochDay = r.f64<kOffEpochDay>();
  k.decayRate = r.f64<kOffDecayRate>();
  k.inclination = r.f64<kOffInclination>();
  k.raan = r.f64<kOffRaan>();
  k.eccentricity = r.f64<kOffEccentricity>();
  k.argPerigee = r.f64<kOffArgPerigee>();
  k.meanAnomaly = r.f64<kOffMeanAnomaly>();
  k.meanMotion = r.f64<kOffMeanMotion>();
  k.stationA = r.f64<kOffStationA>();
  k.epochYear = r.s16<kOffEpochYear>();
  k.stationB = r.s16<kOffStationB>();
  k.stationC = r.s16<kOffStationC>();
  r.text<kOffStationText>(k.stationText);
  return k;
}

// Has to name the same offset and width for each field as decodeKepsRecord, or a store would
// change when it is read and written back.
std::array<std::uint8_t, kKepsRecordSize> encodeKepsRecord(const KepsRecord& k) {
  std::array<std::uint8_t, kKepsRecordSize> bytes{};
  RecordWriter w(bytes);
  w.text<kOffName>(k.name);
  w.u16<kOffCatalog>(k.catalogNumber);
  w.s32<kOffElementSet>(k.elementSet);
  w.s32<kOffEpochRev>(k.epochRev);
  w.f64<kOffEpochDay>(k.epochDay);
  w.f64<kOffDecayRate>(k.decayRate);
  w.f64<kOffInclination>(k.inclination);
  w.f64<kOffRaan>(k.raan);
  w.f64<kOffEccentricity>(k.eccentricity);
  w.f64<kOffArgPerigee>(k.argPerigee);
  w.f64<kOffMeanAnomaly>(k.meanAnomaly);
  w.f64<kOffMeanMotion>(k.meanMotion);
  w.f64<kOffStationA>(k.stationA);
  w.s16<kOffEpochYear>(k.epochYear);
  w.s16<kOffStationB>(k.stationB);
  w.s16<kOffStationC>(k.stationC);
  w.text<kOffStationText>(k.stationText);
  return bytes;
}

// Slots the data does not reach stay new records. An incomplete last record is dropped whole: data
// of two and a half records fills slots 0 and 1. Bytes past the last slot are ignored.
KepsStore decodeKepsStore(std::span<const std::uint8_t> data) {
  KepsStore store = newKepsStore();
  for (std::size_t i = 0; i < kKepsRecordCount; ++i) {
    const std::size_t offset = i * kKepsRecordSize;
    if (offset + kKepsRecordSize > data.size()) break;
    if (auto record = decodeKepsRecord(data.subspan(offset, kKepsRecordSize))) store[i] = *record;
  }
  return store;
}

std::array<std::uint8_t, kKepsStoreSize> encodeKepsStore(const KepsStore& store) {
  std::array<std::uint8_t, kKepsStoreSize> bytes{};
  for (std::size_t i = 0; i < kKepsRecordCount; ++i) {
    const auto record = encodeKepsRecord(store[i]);
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * kKepsRecordSize));
  }
  return bytes;
}

// Two-digit years turn over at 57: 56 gives 2056, 57 gives 1957. Negative years and those from 100
// up are returned as they are, so 1998 stays 1998.
int fullEpochYear(std::int16_t year) {
  if (year < 0 || year >= 100) return year;
  return year < 57 ? 2000 + year : 1900 + year;
}

// Compares full years first, then days: 99 against 0 is 1999 against 2000, so the 0 is later.
// Equal epochs are not later, so a set does not count as an update to itself.
bool isLaterEpoch(const KepsRecord& candidate, const KepsRecord& stored) {
  // A new record (year 0, day 0) holds no epoch at all: any set is later.
  if (stored.epochYear == 0 && stored.epochDay == 0.0) return candidate.epochYear != 0 || candidate.epochDay != 0.0;
  const int a = fullEpochYear(candidate.epochYear);
  const int b = fullEpochYear(stored.epochYear);
  if (a != b) return a > b;
  return candidate.epochDay > stored.epochDay;
}

// Works by exclusion: what is not put back from stored, the catalogue number included, comes from
// candidate. Another field that an update must not touch has to be added here.
KepsRecord replaceElements(const KepsRecord& stored, const KepsRecord& candidate) {
  KepsRecord merged = candidate;
  merged.name = stored.name;
  merged.stationA = stored.stationA;
  merged.stationB = stored.stationB;
  merged.stationC = stored.stationC;
  merged.stationText = stored.stationText;
  return merged;
}

// Free slots are skipped even if their number matches. With duplicates the lowest slot wins; -1
// means none.
int findCatalogSlot(const KepsStore& store, std::uint16_t catalogNumber) {
  for (std::size_t i = 0; i < store.size(); ++i)
    if (!store[i].isFree() && store[i].catalogNumber == catalogNumber) return static_cast<int>(i);
  return -1;
}

// Gives -1 when the store is full, so the result must be tested before it is used as an index.
int firstFreeSlot(const KepsStore& store) {
  for (std::size_t i = 0; i < store.size(); ++i)
    if (store[i].isFree()) return static_cast<int>(i);
  return -1;
}

}  // namespace corvan::shared
