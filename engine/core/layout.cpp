// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout.h"

#include <algorithm>

namespace corvan::engine {

// Stacks the window from line-height sums: slot panes at the top left with the message log beside
// them, the monitor log below, then the text band and the status row at the bottom.
WindowLayout computeLayout(int X, int Y, int W, int H) {
  WindowLayout l;
  l.charWidth = W;
  l.lineHeight = H;
  const int B = 4 * H + 15;
  l.bandHeight = B;
  int U = std::min(10 * H + 48, Y - B);

  int y = 3;
  int lastBottom = -1;
  for (auto& slot : l.slotPanes) {
    if (y + H + 3 <= U) {
      slot = Rect{4, y, 4 + 25 * W, y + H};
      lastBottom = y + H;
    } else {
      slot = Rect{};
    }
    y += H + 3;
  }
  // Shrinks U to the placed panes: H = 16 and Y = 600 give U = 208 and ten panes ending at 190, so
  // U becomes 193.
  if (lastBottom >= 0) U = lastBottom + 3;
  l.upperHeight = U;

  // The remainder as top leaves whole lines: 191 % 16 = 15, and the 176 pixels below it hold 11.
  if (25 * W < X && H > 0) l.messageLog = Rect{25 * W + 4, (U - 2) % H, X, U - 2};
  if (U + B + H < Y) l.monitorLog = Rect{1, U + 3, X, Y - B - 2};

  const int textTop = Y - B + 4;
  l.queueText = Rect{4, textTop, X - 20 * W, textTop + 3 * H};
  l.bbsText = Rect{X - 20 * W + 4, textTop, X - 4, textTop + 3 * H};

  const int top = Y - H - 2;
  const int bottom = Y - 2;
  const int ends[] = {17 * W + 4, 31 * W + 8, 35 * W + 12, 45 * W + 16, 55 * W + 20, 65 * W + 24};
  int left = 4;
  for (int i = 0; i < 6; ++i) {
    l.status[i] = Rect{left, top, ends[i], bottom};
    left = ends[i] + 4;
  }
  l.status[kPaneUpload] = Rect{X - 2 * W - 8, top, X - 4, bottom};
  return l;
}

}  // namespace corvan::engine
