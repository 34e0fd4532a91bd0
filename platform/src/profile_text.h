// SPDX-License-Identifier: GPL-3.0-or-later
// A profile file as the reads see it: its bytes, and where each section's
// lines lie, found in one pass, so that a batch of reads (a hold) looks up
// each key within its own section instead of scanning the file again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile_lines.h"

namespace corvan::platform::detail {

// A profile larger than this is not a settings file; it reads as empty rather
// than filling memory.
inline constexpr std::size_t kMaxProfileBytes = 16u << 20;

struct ProfileText {
  struct Section {
    std::string_view name;  // as the header spells it, blanks removed
    std::string_view body;  // the lines up to the next section header
  };

  // The text of a file; an empty one when it is missing, unreadable or
  // larger than a settings file can be.
  static std::shared_ptr<const ProfileText> read(const std::filesystem::path& file);
  // The text of bytes at hand (what a write has just put in the file).
  static std::shared_ptr<const ProfileText> of(std::string bytes);

  // The body of the first section of that name (names compare without case).
  std::optional<std::string_view> section(std::string_view name) const;
  // The raw value of the first matching key of the first matching section.
  std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

  std::string data;
  std::vector<Section> sections;

 private:
  void index();
};

// Calls fn(KeyLine) for each key line of a section's body, in file order.
template <class Fn>
void forEachKeyLine(std::string_view body, Fn&& fn) {
  LineCursor lines(body);
  while (auto line = lines.next())
    if (const auto k = keyLine(*line)) fn(*k);
}

// Reads a whole file of at most maxBytes; false when it cannot be read or is
// larger.
bool readSmallFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& data);

}  // namespace corvan::platform::detail
