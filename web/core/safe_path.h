// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a name from a URL into a file of the station: only a plain
// relative name inside one of the folders the web view offers, never a way
// out of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace corvan::web {

enum class PathVerdict {
  Inside,       // a regular file inside one of the roots
  NotRelative,  // empty, absolute, a backslash, a drive letter, a control byte
  DotDot,       // a "." or ".." component, or an empty one ("a//b")
  Outside,      // resolves (through a link) outside every root, or no root takes it
  Missing,      // nothing there, or not a regular file
};

struct ResolvedPath {
  PathVerdict verdict = PathVerdict::Missing;
  std::filesystem::path file;  // the resolved file when Inside
};

// Resolves requested (as sent: "MSG/1A2.MSG") against base. The first
// component must name one of the roots (a folder under base, matched without
// regard to case); the resolved file, links followed, must lie inside that
// root's resolved folder.
ResolvedPath resolveInside(const std::filesystem::path& base, const std::vector<std::filesystem::path>& roots,
                           std::string_view requested);

// Whether a name is plain enough to be looked at at all (the NotRelative and
// DotDot checks alone).
PathVerdict checkRelativeName(std::string_view requested);

}  // namespace corvan::web
