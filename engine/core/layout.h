// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window draws its panes and logs, from the client size and
// the font's character width W and line height H.
#pragma once

#include <array>

namespace corvan::engine {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return !empty() && x >= left && x < right && y >= top && y < bottom; }
};

// The status row's panes, left to right, and the upload indicator at the right.
enum StatusRowPane { kPaneDirectory, kPaneAuto, kPanePercent, kPaneT, kPaneD, kPaneF, kPaneUpload, kStatusRowPanes };

struct WindowLayout {
  int charWidth = 0, lineHeight = 0;
  int bandHeight = 0;   // B = 4H + 15
  int upperHeight = 0;  // U after the slot panes were placed
  std::array<Rect, 10> slotPanes{};  // empty when the pane does not fit
  Rect messageLog;      // empty when hidden
  Rect monitorLog;      // empty when hidden
  Rect queueText;       // broadcast-queue text (word-wrapped)
  Rect bbsText;         // BBS status text (word-wrapped)
  std::array<Rect, kStatusRowPanes> status{};
};

WindowLayout computeLayout(int clientWidth, int clientHeight, int charWidth, int lineHeight);

}  // namespace corvan::engine
