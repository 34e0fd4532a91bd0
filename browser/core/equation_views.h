// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's own views from CABINET.EQN: "[name]{equation}" pairs, the
// equations in the browser's dialect of the selection language.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/equation.h>

#include "core/directory_list.h"
#include "core/display_list.h"
#include "core/request_table_link.h"

namespace corvan::browser {

// Views kept; valid views after the 20th are read past and left out.
inline constexpr std::size_t kEquationViewSlots = 20;
inline constexpr std::size_t kViewNameChars = 40;

struct EquationView {
  std::string name;
  shared::Equation equation;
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
std::array<shared::EquationValue, 8> browserEquationValues(const DirectoryEntry& entry, std::uint8_t statusByte);

// Fills the display list with the entries for which the view's equation
// holds. False (and the list stays as it was) when the table cannot be locked.
bool FillEquationView(const EquationView& view, DirectoryList& directory, const RequestTableLink& table,
                      DisplayList& shown);

// Fills the display list with a fixed view. The table's bytes are read in one
// locked pass; without a table every file counts as GRAB.
void fillFixedView(FixedView view, DirectoryList& directory, const RequestTableLink& table, DisplayList& shown);

}  // namespace corvan::browser
