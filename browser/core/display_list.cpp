// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display_list.h"

#include <algorithm>

namespace corvan::browser {

// Collects pointers to the directory entries a filter accepts, and moves a selection over a list
// of that length without drawing anything. The pointers refer into the directory itself, so the
// list must be cleared or refilled before those entries go away. The cursor works only on the
// count, rows and columns it was given, and its Redraw result tells the caller how much to
// repaint. Its moves keep selected equal to firstShown + selectedRow - 1, so these three have to
// change together.
void DisplayList::fill(DirectoryList& directory, const std::function<bool(const DirectoryEntry&)>& keep) {
  m_items.clear();
  for (auto& [number, entry] : directory) {
    if (m_items.size() >= kDisplayCapacity) break;
    if (keep(entry)) m_items.push_back(&entry);
  }
}

// An index outside the list, such as the -1 from indexOf, gives nullptr.
DirectoryEntry* DisplayList::at(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return m_items[static_cast<std::size_t>(index)];
}

int DisplayList::indexOf(std::uint32_t fileNumber) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->fileNumber == fileNumber) return static_cast<int>(i);
  return -1;
}

void ListCursor::setVisible(int rows, int columns) {
  // A window too small for one row still moves one entry at a time.
  m_rows = std::max(rows, 1);
  m_columns = std::max(columns, 0);
}

void ListCursor::reset() {
  selected = 0;
  firstShown = 0;
  selectedRow = 1;
}

Redraw ListCursor::down() {
  if (m_count == 0 || selected + 1 >= m_count) return Redraw::None;
  ++selected;
  ++selectedRow;
  // Past the bottom the page turns: with 10 rows, going from index 9 to 10 puts 10 on the top
  // line.
  if (selectedRow > m_rows) {
    firstShown = selected;
    selectedRow = 1;
    return Redraw::Full;
  }
  return Redraw::Lines;
}

Redraw ListCursor::up() {
  if (m_count == 0 || selected <= 0) return Redraw::None;
  --selected;
  --selectedRow;
  if (selectedRow < 1) {
    // Turning back must not pass the start: with 10 rows and firstShown 4, going up to index 3
    // shows the list from 0 with row 4 selected.
    if (firstShown > m_rows) {
      firstShown -= m_rows;
      selectedRow = m_rows;
    } else {
      firstShown = 0;
      selectedRow = selected + 1;
    }
    return Redraw::Full;
  }
  return Redraw::Lines;
}

Redraw ListCursor::lineDown() {
  if (m_count == 0 || selected + 1 >= m_count) return Redraw::None;
  ++selected;
  ++selectedRow;
  if (selectedRow > m_rows) {
    ++firstShown;
    selectedRow = m_rows;
    return Redraw::ScrollUp;
  }
  return Redraw::Lines;
}

Redraw ListCursor::lineUp() {
  if (m_count == 0 || selected <= 0) return Redraw::None;
  --selected;
  --selectedRow;
  if (selectedRow < 1) {
    firstShown = selected;
    selectedRow = 1;
    return Redraw::ScrollDown;
  }
  return Redraw::Lines;
}

Redraw ListCursor::pageUp() {
  if (m_count == 0) return Redraw::None;
  // Both positions move by the same amount, so the selected row stays where it is.
  if (firstShown > m_rows) {
    selected = std::max(selected - m_rows, 0);
    firstShown -= m_rows;
    return Redraw::Full;
  }
  return home();
}

Redraw ListCursor::pageDown() {
  if (m_count == 0) return Redraw::None;
  if (m_count - m_rows >= firstShown) {
    firstShown += m_rows;
    selected += m_rows;
    if (selected >= m_count) return end();
    return Redraw::Full;
  }
  return end();
}

Redraw ListCursor::home() {
  if (m_count == 0) return Redraw::None;
  selected = 0;
  firstShown = 0;
  selectedRow = 1;
  return Redraw::Full;
}

Redraw ListCursor::end() {
  if (m_count == 0) return Redraw::None;
  selected = m_count - 1;
  firstShown = (m_rows + 1 < m_count) ? m_count - m_rows : 0;
  selectedRow = m_count - firstShown;
  return Redraw::Full;
}

Redraw ListCursor::dragTo(int position) {
  if (m_count == 0) return Redraw::None;
  selected = std::clamp(position, 0, m_count - 1);
  // Never above the top: with fewer entries than rows the list starts at 0.
  firstShown = std::max(0, std::min(selected, m_count - m_rows));
  // With 50 entries and 10 rows, position 45 gives firstShown 40 and row 6.
  selectedRow = selected - firstShown + 1;
  return Redraw::Full;
}

bool ListCursor::clickRow(int row) {
  if (row < 1 || row > m_rows) return false;
  const int index = firstShown + row - 1;
  if (index < 0 || index >= m_count) return false;
  selected = index;
  selectedRow = row;
  return true;
}

// 80 visible columns leave 25 positions to scroll; 105 or more leave none.
int ListCursor::maxShift() const { return std::max(kScrollWidth - m_columns, 0); }

bool ListCursor::shiftBy(int delta) {
  const int next = std::clamp(shift + delta, 0, maxShift());
  if (next == shift) return false;
  shift = next;
  return true;
}

void ListCursor::resized(int rows, int columns) {
  setVisible(rows, columns);
  // The window became too short for the selected row, so the selection moves to the new bottom
  // row.
  if (selectedRow > m_rows) {
    selectedRow = m_rows;
    firstShown = selected - m_rows + 1;
  }
  shift = std::clamp(shift, 0, maxShift());
}

}  // namespace corvan::browser
