// SPDX-License-Identifier: GPL-3.0-or-later
// The views of a directory list: the four fixed ones every directory has
// and the operator's own from CABINET.EQN ("[name]{equation}" pairs in the
// browser's dialect of the selection language). The browser and the web
// view offer the same views from here.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/directory_entry.h>
#include <corvan/shared/equation.h>

namespace corvan::shared {

// The four views every directory has, in the order they are added.
enum class FixedView { NewestDownloaded, Changes, All, RequestedDownloads };
inline constexpr std::array<std::string_view, 4> kFixedViewNames = {
    "Newest downloaded files", "Changes to the directory", "All files", "Requested Downloads"};

// The fixed view of that name, none for any other text.
std::optional<FixedView> fixedViewNamed(std::string_view name);

// Whether an entry with that request status byte belongs in the view.
bool fixedViewShows(FixedView view, std::uint8_t statusByte);

// The File Search fields as typed (the browser's dialog upper-cases them).
struct SearchFields {
  std::string to, from, title, keywords, fileType;
};
// Whether an entry passes every field of the search: each of To and From
// (at most 9 characters, leading blanks skipped) held in its field, Title
// and Keywords held in the upper-cased field, the file type equal.
bool searchMatches(const DirectoryEntry& entry, const SearchFields& fields);

enum class LineColour { Black, Red, Blue };
// Red for an entry addressed to the station, blue for one the station sent to
// someone else, black otherwise (and always without a destination).
LineColour lineColour(const DirectoryEntry& entry, std::string_view callsign);

// Views kept; valid views after the 20th are read past and left out.
inline constexpr std::size_t kEquationViewSlots = 20;
inline constexpr std::size_t kViewNameChars = 40;

struct EquationView {
  std::string name;
  Equation equation;
};

struct EquationViewsRead {
  std::vector<EquationView> views;  // in file order, at most kEquationViewSlots
  bool unmatchedClose = false;      // a ")" without "(": the title shows "No brackets"
};

// Reads the views from the text of CABINET.EQN.
EquationViewsRead readEquationViews(std::string_view text);
// Reads folder/CABINET.EQN (any case); no views when it cannot be read.
EquationViewsRead loadEquationViews(const std::filesystem::path& folder);

// The first view of that name in slot order, nullptr when none.
const EquationView* findEquationView(const std::vector<EquationView>& views, std::string_view name);

// The eight fields of an entry for the browser's equations.
std::array<EquationValue, 8> browserEquationValues(const DirectoryEntry& entry, std::uint8_t statusByte);

}  // namespace corvan::shared
