// SPDX-License-Identifier: GPL-3.0-or-later
// TAVO.INF as found on disk, then the status writers working on the table.
#include <corvan/shared/request_table.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvan::shared;
  std::span<const std::uint8_t> in(data, size);
  RequestTableStorage table{};
  decodeTavoInf(table, in);

  // What was read whole comes back unchanged.
  auto out = encodeTavoInf(table, ChangedFlag::Keep);
  FUZZ_CHECK(out.size() == kRequestTableSize);
  // Only complete records count, up to the table's capacity: an input of two and a half records
  // gives two records' worth of bytes. The half record must not leak into the table, so everything
  // after them is expected to be zero.
  std::size_t whole = std::min(size / kRequestRecordSize, kRequestRecordCount) * kRequestRecordSize;
  FUZZ_CHECK(std::equal(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(whole), out.begin()));
  FUZZ_CHECK(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(whole), out.end(), [](auto b) { return b == 0; }));

  // Writers driven by the last bytes: file number and status.
  if (size >= 5) {
    // Little-endian: bytes 01 02 00 00 give file 513. The top byte is cast before its shift
    // because 0x80 or more would not fit a signed int.
    std::uint32_t file = static_cast<std::uint32_t>(data[size - 5]) | data[size - 4] << 8 | data[size - 3] << 16 |
                         static_cast<std::uint32_t>(data[size - 2]) << 24;
    std::uint8_t status = data[size - 1];
    // Taken before the write, to compare with afterwards.
    auto before = lookupRequestRecord(table, file);
    std::uint8_t held = SetRequestStatus(table, file, status, 12345);
    if (file == 0) {
      FUZZ_CHECK(held == 0);
    } else {
      auto after = lookupRequestRecord(table, file);
      FUZZ_CHECK(after.has_value());
      // Downloaded is final for SetRequestStatus: it returns that status and leaves the whole
      // record as it was.
      if (before && (before->status & 0x0F) == request_status::kDownloaded) {
        FUZZ_CHECK(held == request_status::kDownloaded && *after == *before);
      } else {
        // Only the low four bits of the status are kept, with 0x80 set beside them: 0x35 returns 5
        // and is stored as 0x85 under the mask. Bits 0x70 are not checked.
        FUZZ_CHECK(held == (status & 0x0F) && (after->status & 0x8F) == (held | 0x80));
      }
      // Unlike the call above, this one replaces even a downloaded status.
      FUZZ_CHECK(SetFileStatus(table, file, status, 54321));
      FUZZ_CHECK((lookupStatusByte(table, file) & 0x0F) == (status & 0x0F));
    }
  }
  return 0;
}
