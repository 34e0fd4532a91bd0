#include <corvan/updater/keps_update.h>

#include <corvan/updater/keps_merge.h>
#include <corvan/updater/verbose_keps.h>

#include <array>
#include <fstream>

namespace corvan::updater {

UpdateResult updateStoreFromVerbose(const std::filesystem::path& kepsFile,
                                    const std::filesystem::path& storeFile, bool append) {
  UpdateResult result;
  std::error_code ec;
  if (std::filesystem::is_directory(kepsFile, ec)) return result;
  std::ifstream in(kepsFile, std::ios::binary);
  if (!in) return result;
  result.kepsFileOpened = true;

  shared::KepsStore store = shared::newKepsStore();
  if (auto stored = shared::readKepsStoreFile(storeFile)) {
    store = *stored;
  } else if (std::filesystem::symlink_status(storeFile, ec).type() != std::filesystem::file_type::not_found) {
    result.storeUnreadable = true;
    return result;
  }

  VerboseKepsParser parser([&](const shared::KepsRecord& block) {
    switch (mergeKepsBlock(store, block, append)) {
      case MergeOutcome::Added: ++result.counts.added; break;
      case MergeOutcome::Replaced: ++result.counts.replaced; break;
      case MergeOutcome::Unchanged: ++result.counts.unchanged; break;
      case MergeOutcome::Dropped: ++result.counts.dropped; break;
    }
  });
  std::array<char, 4096> chunk{};
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto n = in.gcount();
    if (n <= 0) break;
    parser.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  parser.finish();
  in.close();

  result.storeWritten = shared::writeKepsStoreFile(storeFile, store);
  return result;
}

}  // namespace corvan::updater
