// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/keps_merge.h>

namespace corvan::updater {

MergeOutcome mergeKepsBlock(shared::KepsStore& store, const shared::KepsRecord& block, bool complete, bool append) {
  if (block.catalogNumber == 0) return MergeOutcome::Dropped;
  if (!complete) return MergeOutcome::Incomplete;
  const int slot = shared::findCatalogSlot(store, block.catalogNumber);
  if (slot >= 0) {
    shared::KepsRecord& stored = store[static_cast<std::size_t>(slot)];
    if (!shared::isLaterEpoch(block, stored)) return MergeOutcome::Unchanged;
    stored = shared::replaceElements(stored, block);
    return MergeOutcome::Replaced;
  }
  if (!append || block.isFree()) return MergeOutcome::Dropped;
  const int free = shared::firstFreeSlot(store);
  if (free < 0) return MergeOutcome::Dropped;
  store[static_cast<std::size_t>(free)] = block;
  return MergeOutcome::Added;
}

}  // namespace corvan::updater
