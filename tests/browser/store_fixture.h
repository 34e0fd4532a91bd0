// SPDX-License-Identifier: GPL-3.0-or-later
// Builds directory store files, hole lists and message files for the
// browser's tests and benchmarks. The headers are real PACSAT File Headers
// made by the suite's header writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvan::browser::fixture {

struct FixtureEntry {
  std::uint32_t fileNumber = 1;
  std::uint32_t fileSize = 1000;
  std::uint8_t fileType = 0;
  std::uint8_t compression = 0;
  std::optional<std::string> source = "G0ABC";
  std::optional<std::string> destination;
  std::optional<std::string> title;
  std::optional<std::string> keywords;
  std::optional<std::string> userFileName;
  std::string name = "FILE";
  std::string ext = "TXT";
  std::string uploader = "G0ABC";
  std::uint32_t uploadTime = 1000000000u;
  std::uint32_t expireTime = 1000864000u;
};

// One store record: the header alone, from 0xAA 0x55 to its terminator, with
// item 4 holding entry.fileSize (not the header's own length).
std::vector<std::uint8_t> storeRecord(const FixtureEntry& entry);

// Writes "TAVO%04u.PFH" in folder from the records' bytes; returns its path.
std::filesystem::path writeStoreFile(const std::filesystem::path& folder, std::uint32_t number,
                                     const std::vector<std::vector<std::uint8_t>>& records);
std::filesystem::path writeStoreFile(const std::filesystem::path& folder, std::uint32_t number,
                                     const std::vector<FixtureEntry>& entries);

// Writes "%lX.HOL": size-known flag, reserved byte, size, count, holes.
void writeHoleList(const std::filesystem::path& folder, std::uint32_t fileNumber, std::uint32_t fileSize,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& holes);

// Writes arbitrary bytes to folder/name.
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A fresh empty folder under the system temp folder.
std::filesystem::path freshFolder(const std::string& tag);

}  // namespace corvan::browser::fixture
