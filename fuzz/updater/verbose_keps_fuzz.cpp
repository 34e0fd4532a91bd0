// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the Verbose keps reader and the merge: any file must parse without a
// fault, and every block must merge into the store without breaking the
// record layout (a re-read store encodes to the same bytes).
#include <corvan/updater/keps_merge.h>
#include <corvan/updater/verbose_keps.h>

#include <corvan/shared/keps_store.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte, when there is one, picks the append setting and the chunk
  // size, so chunk boundaries get exercised too.
  const bool append = size > 0 && (data[0] & 1);
  const std::size_t chunk = size > 0 ? 1 + (data[0] >> 1) : 1;

  shared::KepsStore store = shared::newKepsStore();
  updater::VerboseKepsParser parser([&](const shared::KepsRecord& block, bool complete) {
    if (block.nameText().size() > 13) std::abort();
    updater::mergeKepsBlock(store, block, complete, append);
  });
  for (std::size_t at = 0; at < text.size(); at += chunk) parser.feed(text.substr(at, chunk));
  parser.finish();

  const auto bytes = shared::encodeKepsStore(store);
  if (shared::encodeKepsStore(shared::decodeKepsStore(bytes)) != bytes) std::abort();
  return 0;
}
