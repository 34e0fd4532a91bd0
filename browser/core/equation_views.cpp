// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/equation_views.h"

namespace corvan::browser {

// Fills the display list from an operator's equation or a fixed view, judging the entries by one
// snapshot of the status bytes taken before the directory is walked.
bool FillEquationView(const EquationView& view, DirectoryList& directory, const RequestTableLink& table,
                      DisplayList& shown) {
  const auto snap = table.snapshot();
  if (!snap.locked) return false;
  shown.fill(directory, [&](const DirectoryEntry& e) {
    const auto values = browserEquationValues(e, snap.lookup(e.fileNumber));
    return shared::EvaluateEquation(view.equation, values);
  });
  return true;
}

// Unlike the equation view, this goes on without a lock and uses whatever lookup then returns.
void fillFixedView(FixedView view, DirectoryList& directory, const RequestTableLink& table, DisplayList& shown) {
  const auto snap = table.snapshot();
  shown.fill(directory, [&](const DirectoryEntry& e) { return fixedViewShows(view, snap.lookup(e.fileNumber)); });
}

}  // namespace corvan::browser
