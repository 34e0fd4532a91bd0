// SPDX-License-Identifier: GPL-3.0-or-later
// What the list window shows: the entries of the chosen view, and the
// selection and scroll positions moved by keys, mouse and scroll bars.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <corvan/shared/directory_views.h>

#include "core/directory_list.h"

namespace corvan::browser {

// The fixed views (shared with the web view).
using shared::FixedView;
using shared::fixedViewNamed;
using shared::fixedViewShows;
using shared::kFixedViewNames;

// The display holds at most this many entries.
inline constexpr std::size_t kDisplayCapacity = 1000;

// The entries of one view in directory order (highest number first).
class DisplayList {
 public:
  // Refills the list with the entries for which keep() holds, stopping at
  // kDisplayCapacity.
  void fill(DirectoryList& directory, const std::function<bool(const DirectoryEntry&)>& keep);
  void clear() { m_items.clear(); }
  int count() const { return static_cast<int>(m_items.size()); }
  DirectoryEntry* at(int index) const;
  // Index of the entry with that file number, -1 when it is not shown.
  int indexOf(std::uint32_t fileNumber) const;

 private:
  std::vector<DirectoryEntry*> m_items;
};

// How much of the list area a move must redraw.
enum class Redraw {
  None,         // nothing moved
  Lines,        // only the previously selected line and the new one
  ScrollUp,     // the list area moves up by one line (a new line at the bottom)
  ScrollDown,   // the list area moves down by one line (a new line at the top)
  Full,         // the whole list area
};

// The line text is 105 positions wide for horizontal scrolling.
inline constexpr int kScrollWidth = 105;

// Selection and scroll state: selected (0-based index), firstShown (index on
// the top line), selectedRow (1-based row), shift (characters scrolled left).
// Every move does nothing on an empty list.
class ListCursor {
 public:
  int selected = 0;
  int firstShown = 0;
  int selectedRow = 1;
  int shift = 0;

  void setCount(int count) { m_count = count; }
  int count() const { return m_count; }
  void setVisible(int rows, int columns);
  int visibleRows() const { return m_rows; }
  int visibleColumns() const { return m_columns; }

  // A new view was chosen: back to the top.
  void reset();

  Redraw down();      // next entry; the page turns when the bottom row is passed
  Redraw up();        // previous entry
  Redraw lineDown();  // scroll-bar arrow: next entry, scrolling one line at the bottom
  Redraw lineUp();    // scroll-bar arrow: previous entry, scrolling one line at the top
  Redraw pageUp();
  Redraw pageDown();
  Redraw home();
  Redraw end();
  Redraw dragTo(int position);  // scroll box dragged to position

  // Left click on 1-based row: selects the entry shown there; false when no
  // entry is on that row.
  bool clickRow(int row);

  // Horizontal scroll by delta characters within 0 to maxShift(); false when
  // shift did not change.
  bool shiftBy(int delta);
  int maxShift() const;
  // A horizontal page: visible columns - 9.
  int pageColumns() const { return m_columns - 9; }

  // The window was resized to the given rows and columns: keeps the selected
  // row inside the window.
  void resized(int rows, int columns);

 private:
  int m_count = 0;
  int m_rows = 1;
  int m_columns = 1;
};

}  // namespace corvan::browser
