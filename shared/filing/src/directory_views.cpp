// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/directory_views.h>

#include <cstdlib>

#include <corvan/platform/paths.h>
#include <corvan/shared/directory_store.h>

namespace corvan::shared {

// Decides what a directory view shows: the fixed views test an entry's status byte, the operator's
// views are equations read from a file, and a search compares typed fields. Equations see an entry
// only through an array of eight values placed by the dialect's field numbers. A name's position
// in kFixedViewNames is cast straight to FixedView, so the two must keep the same order.
std::optional<FixedView> fixedViewNamed(std::string_view name) {
  for (std::size_t i = 0; i < kFixedViewNames.size(); ++i)
    if (kFixedViewNames[i] == name) return static_cast<FixedView>(i);
  return std::nullopt;
}

bool fixedViewShows(FixedView view, std::uint8_t statusByte) {
  switch (view) {
    // Bits 4 to 6 are masked out, so 0x83 and 0x93 both pass. 0x93 is also shown under
    // RequestedDownloads, whose mask keeps bit 4 but drops the top bit.
    case FixedView::NewestDownloaded: return (statusByte & 0x8F) == 0x83;
    case FixedView::Changes: return (statusByte & 0x80) != 0;
    case FixedView::All: return true;
    case FixedView::RequestedDownloads: return (statusByte & 0x1F) == 0x13;
  }
  return false;
}

namespace {
std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The edits hold up to 10 characters of which 9 are used.
std::string_view used(std::string_view s) { return s.substr(0, 9); }

bool textMatches(const std::optional<std::string>& field, std::string_view wanted) {
  // An empty search field passes even an entry that lacks the text; any other needs the text to be
  // there.
  if (wanted.empty()) return true;
  return field && containsText(*field, wanted);
}


bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
}  // namespace

EquationViewsRead readEquationViews(std::string_view text) {
  EquationViewsRead out;
  enum class State { Idle, InName, HaveName } state = State::Idle;
  std::string name;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    switch (state) {
      case State::Idle:
        if (c == '[') {
          name.clear();
          state = State::InName;
        }
        // Blanks, a stray "]" or "{" and anything else outside a name: passed over.
        break;
      case State::InName:
        if (c == ']') {
          state = State::HaveName;
        } else if (c == '[') {
          // The second "[" does not start a new name, so "[A[B]{...}" gives no view at all.
          state = State::Idle;  // cancels the name in progress
        } else if (name.size() < kViewNameChars) {
          // Characters beyond the 40th are dropped, but reading goes on to the "]".
          name += c;
        }
        break;
      case State::HaveName:
        if (c == '{') {
          const auto parse = parseEquationBody(text.substr(i), browserEquationDialect());
          // Skips the body even when it is invalid or the slots are full, so that its characters
          // are not taken for the start of another view.
          i += parse.consumed;
          if (parse.error == EquationError::UnmatchedClose) out.unmatchedClose = true;
          if (parse.equation && out.views.size() < kEquationViewSlots)
            out.views.push_back(EquationView{name, std::move(*parse.equation)});
          state = State::Idle;
        } else if (c == '[' || c == ']') {
          state = State::Idle;
        } else if (!isBlank(c)) {
          // Other characters between a name and its "{" are ignored.
        }
        break;
    }
  }
  return out;
}

EquationViewsRead loadEquationViews(const std::filesystem::path& folder) {
  const auto file = platform::findNoCase(folder, "CABINET.EQN");
  if (!file) return {};
  // Text beyond 1 MiB is left out.
  const auto bytes = readWholeFile(*file, 1u << 20);
  if (!bytes) return {};
  return readEquationViews(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The pointer leads into views and holds only while that vector is unchanged.
const EquationView* findEquationView(const std::vector<EquationView>& views, std::string_view name) {
  for (const auto& v : views)
    if (v.name == name) return &v;
  return nullptr;
}

// The text values are views into the entry's own strings, so the entry must outlive the array and
// stay unchanged while it is used. A missing text is passed on as absent, not as empty.
std::array<EquationValue, 8> browserEquationValues(const DirectoryEntry& e, std::uint8_t statusByte) {
  auto text = [](const std::optional<std::string>& s) -> std::optional<std::string_view> {
    if (!s) return std::nullopt;
    return std::string_view(*s);
  };
  namespace f = browser_field;
  std::array<EquationValue, 8> v{};
  v[f::kFileSize].number = e.fileSize;
  // Equations see only the low four bits: status 0x93 compares as 3.
  v[f::kStatus].number = statusByte & 0x0F;
  v[f::kSource].text = text(e.source);
  v[f::kDestination].text = text(e.destination);
  v[f::kFileType].number = e.fileType;
  v[f::kTitle].text = text(e.title);
  v[f::kKeywords].text = text(e.keywords);
  v[f::kPercent].number = e.percent;
  return v;
}

bool searchMatches(const DirectoryEntry& e, const SearchFields& f) {
  // The cut to three characters comes before the blanks are skipped, so "2001" searches for type
  // 200. Text that does not start with a number counts as 0.
  const std::string_view type = skipBlanks(std::string_view(f.fileType).substr(0, 3));
  if (!type.empty() && std::atoi(std::string(type).c_str()) != e.fileType) return false;
  if (!textMatches(e.destination, skipBlanks(used(f.to)))) return false;
  if (!textMatches(e.source, skipBlanks(used(f.from)))) return false;
  const std::string_view title = used(f.title);
  // Only the entry's title is upper-cased here, so the typed text must already be in upper case to
  // match; its leading blanks count.
  if (!title.empty() && !(e.title && containsText(upperCase(*e.title), title))) return false;
  const std::string_view keywords = used(f.keywords);
  if (!keywords.empty() && !(e.keywords && containsText(upperCase(*e.keywords), keywords))) return false;
  return true;
}

// The destination is tested first, so an entry the station sent to itself is red.
LineColour lineColour(const DirectoryEntry& e, std::string_view callsign) {
  if (!e.destination) return LineColour::Black;
  if (containsText(*e.destination, callsign)) return LineColour::Red;
  if (e.source && containsText(*e.source, callsign)) return LineColour::Blue;
  return LineColour::Black;
}

}  // namespace corvan::shared
