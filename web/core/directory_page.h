// SPDX-License-Identifier: GPL-3.0-or-later
// The directory page: one page of the chosen view (or search) of the
// satellite's directory as JSON, with the columns the browser lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <corvan/shared/directory_list.h>
#include <corvan/shared/directory_views.h>

namespace corvan::web {

struct DirectoryQuery {
  std::string view = "All files";  // a fixed view's or an operator's view's name
  shared::SearchFields search;     // any field set: a search over the whole directory instead
  std::size_t page = 0;            // 0-based
  std::size_t pageSize = 50;       // 1 to 500
};

inline constexpr std::size_t kMaxPageSize = 500;

// The query from URL parameters (view, to, from, title, keywords, type, page,
// size); values out of range are brought into it.
DirectoryQuery directoryQuery(const std::unordered_map<std::string, std::string>& params);

// {"views":[...], "view":..., "total":N, "page":P, "pageSize":S, "entries":[...]}:
// each entry with number (hex), to, from, title, keywords, size, time (unix
// seconds), type, percent, status (word), letter, colour ("red", "blue",
// "black") and disk (a message on disk).
std::string directoryJson(const shared::DirectoryList& list,
                          const std::unordered_map<std::uint32_t, std::uint8_t>& statuses,
                          const std::vector<shared::EquationView>& views, const DirectoryQuery& query,
                          std::string_view callsign);

}  // namespace corvan::web
