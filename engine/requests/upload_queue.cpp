// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/upload_queue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvan::engine {

// Taking each byte as unsigned char keeps toupper defined for bytes above 127, which a signed char
// would pass as negative values.
std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

std::string baseName(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// The last dot counts here, while baseName cuts at the first: "A.B.OUT" matches "OUT" but its base
// is "A".
bool hasExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string ext = upperCase(name.substr(dot + 1));
  return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view e) { return upperCase(e) == ext; });
}

std::vector<QueuedFile> listQueued(std::initializer_list<std::string_view> extensions) {
  std::vector<QueuedFile> out;
  // readdir straight, once for all the extensions: the satellite folder holds
  // thousands of files and is read after every few status frames.
  DIR* dir = ::opendir(".");
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == ".." || !hasExtension(name, extensions)) continue;
    struct stat st {};
    // A file that vanished since readdir fails stat and is skipped, as are folders.
    if (::stat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({std::string(name), static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)});
  }
  ::closedir(dir);
  // readdir promises no order. The comparison is bytewise, so "B.OUT" comes before "a.OUT".
  std::sort(out.begin(), out.end(), [](const QueuedFile& a, const QueuedFile& b) { return a.name < b.name; });
  return out;
}

std::vector<QueuedFile> listQueued(std::string_view extension) {
  const std::initializer_list<std::string_view> one{extension};
  return listQueued(one);
}

// Equal names succeed at once, since linking a file to its own name would fail with EEXIST. A
// failed link leaves errno set for renameWithExtension.
bool renameQueued(const std::string& name, const std::string& newName) {
  if (name == newName) return true;
  // link + unlink: never over a file of that name.
  if (::link(name.c_str(), newName.c_str()) != 0) return false;
  ::unlink(name.c_str());
  return true;
}

// For "AB.PUL" and ".UL" it tries "AB.UL", then "AB-1.UL" up to "AB-99.UL", and gives up after
// these 100 names.
std::optional<std::string> renameWithExtension(const std::string& name, std::string_view extension) {
  const std::string base = baseName(name);
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = (n == 0 ? base : base + "-" + std::to_string(n)) + std::string(extension);
    if (renameQueued(name, candidate)) return candidate;
    // Only a taken name is worth another number; any other error ends the search.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace corvan::engine
