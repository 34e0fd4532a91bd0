// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the updater over a Verbose keps file: read the store, merge every
// block, write the whole store back.
#pragma once

#include <filesystem>

namespace corvan::updater {

struct MergeCounts {
  int added = 0;
  int replaced = 0;
  int unchanged = 0;
  int dropped = 0;
  int incomplete = 0;
  // True when the store gained or changed a set.
  bool changed() const { return added + replaced > 0; }
};

struct UpdateResult {
  bool kepsFileOpened = false;  // false: nothing was read or written
  bool storeUnreadable = false; // the store is there but cannot be read: not rewritten
  bool storeWritten = false;    // false with an opened keps file: the update is lost
  bool storeUnchanged = false;  // nothing newer: the store was left as it was
  MergeCounts counts;
};

// Reads storeFile (50 new records when there is none), merges every block of
// kepsFile and rewrites the whole store when a set was added or replaced (or
// there was no store yet). When kepsFile cannot be opened (or is not a
// regular file: a FIFO would block) the store is not touched. A store that
// exists but cannot be read, or is not a regular file, is not touched either:
// rewriting it from new records would wipe the tracking program's satellites.
UpdateResult updateStoreFromVerbose(const std::filesystem::path& kepsFile,
                                    const std::filesystem::path& storeFile, bool append);

}  // namespace corvan::updater
