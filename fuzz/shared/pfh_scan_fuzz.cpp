// SPDX-License-Identifier: GPL-3.0-or-later
// Directory headers from the air: the item scanner, the field reader, the
// whole-file checker and the directory entry block built from a header.
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/pfh.h>

#include <cstdint>
#include <span>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);

  std::size_t visited = 0;
  auto r = corvan::shared::scanPfhItems(in, [&](std::uint16_t, std::span<const std::uint8_t> v) {
    // Each value must be a view into the input itself, not a copy; an empty one may sit right at
    // the end.
    FUZZ_CHECK(v.data() >= data && v.data() + v.size() <= data + size);
    ++visited;
    return true;
  });
  FUZZ_CHECK(r.items == visited);
  FUZZ_CHECK(r.end <= size);

  auto fields = corvan::shared::readPfhFields(in);
  // Two readers must agree: fields come back exactly when the scan ran to completion, so a header
  // that breaks off yields none.
  FUZZ_CHECK(fields.has_value() == (r.status == corvan::shared::PfhScanStatus::Complete));
  if (fields) {
    for (const auto& g : fields->gatewayRecords()) FUZZ_CHECK(g.callsign.size() == 6);
  }
  // The verdict is ignored; the call is here for crashes and sanitizer reports.
  corvan::shared::checkPfhFile(in);

  if (auto e = corvan::shared::dirEntryFromPfh(in)) {
    FUZZ_CHECK(e->fileNumber != 0);
    FUZZ_CHECK(e->source.size() <= 23 && e->destination.size() <= 23 && e->uploader.size() <= 6);
    FUZZ_CHECK(e->title.size() <= 44 && e->keywords.size() <= 44 && e->fileName.size() <= 13);
    // An entry built from a header must survive encoding and decoding with every compared field
    // equal.
    auto bytes = corvan::shared::encodeDirEntryBlock(*e);
    auto back = corvan::shared::decodeDirEntryBlock(bytes);
    FUZZ_CHECK(back && *back == *e);
  }
  // Here the raw input is taken as a block. This asks less than the check above: the re-encoded
  // block has to decode, but equality is not demanded.
  if (auto b = corvan::shared::decodeDirEntryBlock(in)) {
    auto again = corvan::shared::decodeDirEntryBlock(corvan::shared::encodeDirEntryBlock(*b));
    FUZZ_CHECK(again.has_value());
  }
  return 0;
}
