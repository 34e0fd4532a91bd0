// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's files. Each begins with a PACSAT File Header; the store
// gives each file its number and its upload time and keeps the directory in
// upload-time order (oldest first). The copy it keeps is the file as the
// satellite broadcasts it: the header rewritten with those two items (and the
// uploader when known), checksums recomputed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvan::satsim {

struct SatFile {
  std::uint32_t number = 0;
  std::uint32_t uploadTime = 0;
  std::uint8_t fileType = 0;
  std::vector<std::uint8_t> bytes;  // the whole file
  std::size_t headerLength = 0;     // magic to terminator: the directory entry
  std::string label;                // name for the log ("NAME.EXT" or the user file name)

  std::span<const std::uint8_t> header() const { return std::span(bytes).first(headerLength); }
};

// Why a file was not taken.
enum class StoreError { None, NotPfh, HeaderTooLong, Rewrite };

class FileStore {
 public:
  // The directory entry is joined by the ground station in a 768-byte buffer.
  static constexpr std::size_t kMaxHeader = 768;

  explicit FileStore(std::uint32_t firstNumber = 0x100) : m_nextNumber(firstNumber) {}

  // Takes a file under a new number with the given upload time (moved later
  // than every file already held, so upload times stay distinct).
  // `uploader` (may be empty) becomes item 17.
  std::optional<std::uint32_t> add(std::span<const std::uint8_t> file, std::uint32_t uploadTime,
                                   std::string_view uploader, StoreError* error = nullptr);

  // The next number add() will give (an upload learns it before its data).
  std::uint32_t reserveNumber() { return m_nextNumber++; }
  // add() with a number from reserveNumber().
  std::optional<std::uint32_t> addAs(std::uint32_t number, std::span<const std::uint8_t> file,
                                     std::uint32_t uploadTime, std::string_view uploader,
                                     StoreError* error = nullptr);

  const SatFile* find(std::uint32_t number) const;
  // Oldest first.
  const std::vector<SatFile>& files() const { return m_files; }
  std::size_t size() const { return m_files.size(); }

  // Reads every regular file of folder that begins with a PFH (in name order),
  // giving them upload times `spacing` seconds apart ending at newestTime.
  // A file keeps the number its header gives (when no other file has it);
  // files without one are numbered above the highest number kept.
  // Files that cannot be taken are reported to `skipped`. Returns the number taken.
  std::size_t loadFolder(const std::string& folder, std::uint32_t newestTime, std::uint32_t spacing,
                         const std::function<void(const std::string& name, StoreError)>& skipped);

 private:
  // The number each of a folder's files is stored under, in their order.
  std::vector<std::uint32_t> numbersFor(
      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) const;

  std::uint32_t m_nextNumber;
  std::vector<SatFile> m_files;
};

// The file with items 1 (file number), 18 (upload time) and, when uploader is
// not empty, 17 set, and checksums, size and body offset recomputed.
std::optional<std::vector<std::uint8_t>> rewriteHeader(std::span<const std::uint8_t> file, std::uint32_t number,
                                                       std::uint32_t uploadTime, std::string_view uploader);

const char* storeErrorText(StoreError error);

}  // namespace corvan::satsim
