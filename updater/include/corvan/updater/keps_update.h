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
};

struct UpdateResult {
  bool kepsFileOpened = false;  // false: nothing was read or written
  bool storeUnreadable = false; // the store is there but cannot be read: not rewritten
  bool storeWritten = false;    // false with an opened keps file: the update is lost
  MergeCounts counts;
};

// Reads storeFile (50 new records when there is none), merges every block of
// kepsFile and rewrites the whole store, even when nothing changed. When
// kepsFile cannot be opened the store is not touched. A store that exists but
// cannot be read is not touched either: rewriting it from new records would
// wipe the tracking program's satellites.
UpdateResult updateStoreFromVerbose(const std::filesystem::path& kepsFile,
                                    const std::filesystem::path& storeFile, bool append);

}  // namespace corvan::updater
