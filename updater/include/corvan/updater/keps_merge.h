// SPDX-License-Identifier: GPL-3.0-or-later
// Merging keps blocks into the store, keyed by catalog number.
#pragma once

#include <corvan/shared/keps_store.h>

namespace corvan::updater {

enum class MergeOutcome {
  Added,      // a new satellite, copied into the first free slot
  Replaced,   // a later epoch: the elements replaced, the stored name and station fields kept
  Unchanged,  // the same or an older epoch
  Dropped,    // a new satellite not added (appending off, store full, no name) or no catalog number
  Incomplete, // a set with elements missing: never merged, whatever its epoch
};

// Merges one block. A satellite the store holds is replaced only by a later
// epoch; one it does not hold is added only when append is on and a slot is
// free. A block without a catalog number (missing, unreadable, or 0) is
// dropped: it cannot be told apart from the next such block. A new satellite
// without a name is dropped, since an empty name marks a free slot. A block
// that is not complete is not merged: its missing elements would be zeros.
MergeOutcome mergeKepsBlock(shared::KepsStore& store, const shared::KepsRecord& block, bool complete, bool append);

}  // namespace corvan::updater
