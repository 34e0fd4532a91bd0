// SPDX-License-Identifier: GPL-3.0-or-later
// One file of a satellite's broadcast directory as the station's programs
// read it from the directory store (the browser's list, the mail processor's
// filing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::shared {

struct DirectoryEntry {
  std::optional<std::string> source;       // upper-case
  std::optional<std::string> destination;  // upper-case
  std::optional<std::string> title;        // as received
  std::optional<std::string> keywords;     // as received
  std::string fileName;                    // at most 13 characters, upper-case
  std::uint8_t percent = 0;                // share received, 0 when no hole list was found
  std::uint8_t diskMark = 0;               // 0 nothing, 1 message on disk, 2 picture on disk
  std::string uploader;                    // at most 6 characters
  std::uint8_t fileType = 0;
  std::uint8_t compression = 0;            // 0 none, 1 PKPAK, 2 PKZIP, 3 LHArc
  std::uint32_t fileSize = 0;
  std::uint32_t fileNumber = 0;
  std::uint32_t uploadTime = 0;            // seconds since 1970 UTC
  std::uint32_t expireTime = 0;
};

inline constexpr std::size_t kFileNameChars = 13;
inline constexpr std::size_t kUploaderChars = 6;

// True when text holds needle (plain byte compare, as strstr: an empty
// needle is found in any text).
bool containsText(std::string_view text, std::string_view needle);

// ASCII upper case, other bytes as they are.
std::string upperCase(std::string_view text);

}  // namespace corvan::shared
