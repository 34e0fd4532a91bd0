// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/keps_update.h>

#include <corvan/updater/keps_merge.h>
#include <corvan/updater/verbose_keps.h>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvan::updater {

UpdateResult updateStoreFromVerbose(const std::filesystem::path& kepsFile,
                                    const std::filesystem::path& storeFile, bool append) {
  UpdateResult result;
  // Only a regular file is read, opened without blocking: a FIFO or a device
  // under that name would hold the program for ever.
  const int in = ::open(kepsFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return result;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return result;
  }
  result.kepsFileOpened = true;

  std::error_code ec;
  shared::KepsStore store = shared::newKepsStore();
  bool haveStore = false;
  if (auto stored = shared::readKepsStoreFile(storeFile)) {
    store = *stored;
    haveStore = true;
  } else if (std::filesystem::symlink_status(storeFile, ec).type() != std::filesystem::file_type::not_found) {
    ::close(in);
    result.storeUnreadable = true;
    return result;
  }

  VerboseKepsParser parser([&](const shared::KepsRecord& block, bool complete) {
    switch (mergeKepsBlock(store, block, complete, append)) {
      case MergeOutcome::Added: ++result.counts.added; break;
      case MergeOutcome::Replaced: ++result.counts.replaced; break;
      case MergeOutcome::Unchanged: ++result.counts.unchanged; break;
      case MergeOutcome::Dropped: ++result.counts.dropped; break;
      case MergeOutcome::Incomplete: ++result.counts.incomplete; break;
    }
  });
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    parser.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  parser.finish();
  ::close(in);

  // A whole store is rewritten only when a set changed; a new one is made
  // even from a file with nothing to merge, as the tracking program expects one.
  // A store cut short is made whole again all the same.
  result.storeUnchanged = !result.counts.changed();
  if (haveStore && result.storeUnchanged && std::filesystem::file_size(storeFile, ec) == shared::kKepsStoreSize) {
    result.storeWritten = true;
    return result;
  }
  result.storeWritten = shared::writeKepsStoreFile(storeFile, store);
  return result;
}

}  // namespace corvan::updater
