// SPDX-License-Identifier: GPL-3.0-or-later
// The upload queue in the satellite directory (the current directory):
// "*.OUT" written by the composer, "*.PUL" begun, ".UL" accepted, ".ULX"
// refused. Extensions are matched without regard to case, as DOS did.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::engine {

struct QueuedFile {
  std::string name;        // as on disk
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970
};

// Regular files of the current directory with that extension ("PUL"), in
// name order (the order the scan takes them in).
std::vector<QueuedFile> listQueued(std::string_view extension);
// The same for several extensions, from one pass over the folder.
std::vector<QueuedFile> listQueued(std::initializer_list<std::string_view> extensions);

// Whether name's extension is one of extensions, without regard to case. A
// name that begins with its only '.' has no extension.
bool hasExtension(std::string_view name, std::initializer_list<std::string_view> extensions);

// The name up to its first '.'.
std::string baseName(std::string_view name);
std::string upperCase(std::string_view text);

// Renames name to newName without replacing an existing file. False when
// newName is taken or the rename failed.
bool renameQueued(const std::string& name, const std::string& newName);

// Renames name to its base with the new extension (".UL", ".ULX"); when that
// name is taken, "BASE-1.UL" and on. The new name, nullopt on failure.
std::optional<std::string> renameWithExtension(const std::string& name, std::string_view extension);

}  // namespace corvan::engine
