// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/directory_page.h"

#include <algorithm>
#include <charconv>

#include <corvan/shared/air_name.h>
#include <corvan/shared/request_table.h>

#include "core/json.h"
#include "core/request_marks.h"

namespace corvan::web {

namespace {

// Builds the JSON for one page of the directory in two steps. directoryQuery turns raw URL
// parameters into a query whose page size is already in range; directoryJson picks a filter from
// it, collects pointers to the matching entries, cuts out the page asked for and writes the rows.
// A search replaces the view altogether, and an unknown view name falls back to all files. Nothing
// is kept between calls.
std::string param(const std::unordered_map<std::string, std::string>& params, const std::string& name) {
  const auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

// The whole text must be an unsigned decimal number. Empty text, a sign, trailing characters as in
// 12x, or a value too large for size_t all give the fallback.
std::size_t number(const std::string& text, std::size_t fallback) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : fallback;
}

bool searching(const shared::SearchFields& f) {
  return !f.to.empty() || !f.from.empty() || !f.title.empty() || !f.keywords.empty() || !f.fileType.empty();
}

const char* colourName(shared::LineColour c) {
  switch (c) {
    case shared::LineColour::Red: return "red";
    case shared::LineColour::Blue: return "blue";
    case shared::LineColour::Black: break;
  }
  return "black";
}

}  // namespace

DirectoryQuery directoryQuery(const std::unordered_map<std::string, std::string>& params) {
  DirectoryQuery q;
  if (const auto v = param(params, "view"); !v.empty()) q.view = v.substr(0, shared::kViewNameChars);
  // The browser's search dialog upper-cases what is typed.
  q.search.to = shared::upperCase(param(params, "to"));
  q.search.from = shared::upperCase(param(params, "from"));
  q.search.title = shared::upperCase(param(params, "title"));
  q.search.keywords = shared::upperCase(param(params, "keywords"));
  q.search.fileType = param(params, "type").substr(0, 3);
  q.page = number(param(params, "page"), 0);
  // A missing or unreadable size becomes 50 before the clamp; size=0 gives 1 and size=9999 gives
  // 500.
  q.pageSize = std::clamp<std::size_t>(number(param(params, "size"), 50), 1, kMaxPageSize);
  return q;
}

std::string directoryJson(const shared::DirectoryList& list,
                          const std::unordered_map<std::uint32_t, std::uint8_t>& statuses,
                          const std::vector<shared::EquationView>& views, const DirectoryQuery& query,
                          std::string_view callsign) {
  const auto fixed = shared::fixedViewNamed(query.view);
  // A fixed view wins over an operator's view of the same name, which is then not even looked up.
  const shared::EquationView* own = fixed ? nullptr : shared::findEquationView(views, query.view);
  const bool search = searching(query.search);
  const auto shows = [&](const shared::DirectoryEntry& e) {
    if (search) return shared::searchMatches(e, query.search);
    const std::uint8_t status = statusOf(statuses, e.fileNumber);
    if (own) return shared::EvaluateEquation(own->equation, shared::browserEquationValues(e, status));
    // fixed is empty here when neither kind of view has the name, and All takes its place.
    return shared::fixedViewShows(fixed.value_or(shared::FixedView::All), status);
  };

  std::vector<const shared::DirectoryEntry*> shown;
  shown.reserve(list.size());
  for (const auto& [n, e] : list)
    if (shows(e)) shown.push_back(&e);

  // Both ends are held to the number of matches. With 120 matches and 50 a page, page 2 covers 100
  // to 120, and page 3 covers 120 to 120, an empty list.
  const std::size_t first = std::min(query.page * query.pageSize, shown.size());
  const std::size_t last = std::min(first + query.pageSize, shown.size());

  JsonWriter w;
  w.beginObject().key("views").beginArray();
  for (const auto name : shared::kFixedViewNames) w.text(name);
  for (const auto& v : views) w.text(v.name);
  w.endArray();
  // The inner conditional makes a temporary string that lives until the end of this statement, so
  // its string_view must not be stored in a local variable first.
  w.key("view").text(search ? std::string_view("Search") : std::string_view(own || fixed ? query.view : "All files"));
  // total counts the matches on all pages, directory the entries before filtering.
  w.key("total").number(static_cast<std::int64_t>(shown.size()));
  w.key("directory").number(static_cast<std::int64_t>(list.size()));
  w.key("page").number(static_cast<std::int64_t>(query.page));
  w.key("pageSize").number(static_cast<std::int64_t>(query.pageSize));
  w.key("entries").beginArray();
  for (std::size_t i = first; i < last; ++i) {
    const auto& e = *shown[i];
    const std::uint8_t status = statusOf(statuses, e.fileNumber);
    const std::uint8_t code = status & shared::request_status::kCodeMask;
    w.beginObject();
    w.key("number").text(shared::hexNumber(e.fileNumber));
    w.key("to").maybe(e.destination);
    w.key("from").maybe(e.source);
    w.key("title").maybe(e.title);
    w.key("keywords").maybe(e.keywords);
    w.key("name").text(e.fileName);
    w.key("size").number(e.fileSize);
    w.key("time").number(e.uploadTime);
    w.key("type").number(e.fileType);
    w.key("percent").number(e.percent);
    w.key("status").text(shared::statusWord(code));
    w.key("letter").text(std::string(1, shared::browserStatusLetter(code)));
    w.key("colour").text(colourName(shared::lineColour(e, callsign)));
    w.key("disk").boolean(e.diskMark != 0);
    w.endObject();
  }
  w.endArray().endObject();
  return w.take();
}

}  // namespace corvan::web
