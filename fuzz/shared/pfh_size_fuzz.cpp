// SPDX-License-Identifier: GPL-3.0-or-later
// The incremental file-size finder fed with a download's first bytes in
// frames. The first input byte picks the frame length; wherever the frames
// are cut, the result must be that of one frame holding everything.
#include <corvan/shared/pfh_size_scan.h>

#include <cstdint>
#include <optional>
#include <span>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t step = (data[0] % 16) + 1;
  std::span<const std::uint8_t> file(data + 1, size - 1);

  corvan::shared::FileSizeScan whole;
  auto once = corvan::shared::feedFileSizeScan(whole, 0, file);

  corvan::shared::FileSizeScan framed;
  std::optional<std::uint32_t> found;
  for (std::size_t pos = 0; pos < file.size(); pos += step) {
    std::size_t n = file.size() - pos < step ? file.size() - pos : step;
    auto r = corvan::shared::feedFileSizeScan(framed, static_cast<std::uint32_t>(pos), file.subspan(pos, n));
    if (r) {
      FUZZ_CHECK(!found);
      found = r;
    }
    // A repeated or stray frame must never disturb the scan.
    FUZZ_CHECK(!corvan::shared::feedFileSizeScan(framed, framed.nextOffset + 1, file.subspan(pos, n)));
  }
  FUZZ_CHECK(found == once);
  FUZZ_CHECK(framed.phase == whole.phase && framed.count == whole.count && framed.partial == whole.partial);
  if (found) FUZZ_CHECK(*found != 0 && framed.phase == corvan::shared::SizeScanPhase::SizeKnown);
  return 0;
}
