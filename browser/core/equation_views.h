// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's own views from CABINET.EQN: "[name]{equation}" pairs, the
// equations in the browser's dialect of the selection language.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/directory_views.h>
#include <corvan/shared/equation.h>

#include "core/directory_list.h"
#include "core/display_list.h"
#include "core/request_table_link.h"

namespace corvan::browser {

// The operator's views, read as the web view reads them.
using shared::browserEquationValues;
using shared::EquationView;
using shared::EquationViewsRead;
using shared::findEquationView;
using shared::kEquationViewSlots;
using shared::kViewNameChars;
using shared::loadEquationViews;
using shared::readEquationViews;

// Fills the display list with the entries for which the view's equation
// holds. False (and the list stays as it was) when the table cannot be locked.
bool FillEquationView(const EquationView& view, DirectoryList& directory, const RequestTableLink& table,
                      DisplayList& shown);

// Fills the display list with a fixed view. The table's bytes are read in one
// locked pass; without a table every file counts as GRAB.
void fillFixedView(FixedView view, DirectoryList& directory, const RequestTableLink& table, DisplayList& shown);

}  // namespace corvan::browser
