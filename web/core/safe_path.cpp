// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/safe_path.h"

#include <sys/stat.h>

#include <corvan/shared/directory_entry.h>

namespace corvan::web {

namespace fs = std::filesystem;

// Judges a requested name in two stages. checkRelativeName looks at the text alone, without the
// disk; resolveInside then picks a root by the first component and compares canonical paths, so
// that links are followed before the decision. The verdict tells the caller why a name was turned
// down, and file is filled in only together with Inside.
PathVerdict checkRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return PathVerdict::NotRelative;
  if (name.size() >= 2 && name[1] == ':') return PathVerdict::NotRelative;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') return PathVerdict::NotRelative;
  }
  std::size_t start = 0;
  // The bound is <= so that a trailing slash is caught: "MSG/" has size 4, start becomes 4, and
  // the empty last part gives DotDot.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return PathVerdict::DotDot;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return PathVerdict::Inside;
}

ResolvedPath resolveInside(const fs::path& base, const std::vector<fs::path>& roots, std::string_view requested) {
  ResolvedPath out;
  out.verdict = checkRelativeName(requested);
  if (out.verdict != PathVerdict::Inside) return out;

  const std::size_t slash = requested.find('/');
  if (slash == std::string_view::npos) {
    out.verdict = PathVerdict::Outside;  // a file of the satellite folder itself is not offered
    return out;
  }
  const std::string first = shared::upperCase(requested.substr(0, slash));
  std::error_code ec;
  for (const auto& root : roots) {
    const fs::path rootPath = root.is_absolute() ? root : base / root;
    // The first root whose last component matches decides the outcome; a later root of the same
    // name is not tried when the file is missing here.
    if (shared::upperCase(rootPath.filename().string()) != first) continue;
    const fs::path realRoot = fs::canonical(rootPath, ec);
    if (ec) {
      out.verdict = PathVerdict::Missing;  // the folder is not made yet
      return out;
    }
    const fs::path wanted = realRoot / fs::path(std::string(requested.substr(slash + 1)));
    const fs::path real = fs::canonical(wanted, ec);
    if (ec) {
      out.verdict = PathVerdict::Missing;
      return out;
    }
    // Inside means below the root after every link is followed.
    const auto rel = real.lexically_relative(realRoot);
    // Compares components, not characters: with root /s/MSG, the file /s/MSG2/a gives "../MSG2/a"
    // and is Outside, though its text begins like the root.
    if (rel.empty() || *rel.begin() == "..") {
      out.verdict = PathVerdict::Outside;
      return out;
    }
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      out.verdict = PathVerdict::Missing;
      return out;
    }
    out.verdict = PathVerdict::Inside;
    out.file = real;
    return out;
  }
  out.verdict = PathVerdict::Outside;
  return out;
}

}  // namespace corvan::web
