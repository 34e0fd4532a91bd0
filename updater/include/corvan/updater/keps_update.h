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
  bool storeWritten = false;    // false with an opened keps file: the update is lost
  MergeCounts counts;
};

// Reads storeFile (50 new records when it cannot be opened), merges every
// block of kepsFile and rewrites the whole store, even when nothing changed.
// When kepsFile cannot be opened the store is not touched.
UpdateResult updateStoreFromVerbose(const std::filesystem::path& kepsFile,
                                    const std::filesystem::path& storeFile, bool append);

}  // namespace corvan::updater
