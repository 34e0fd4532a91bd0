// SPDX-License-Identifier: GPL-3.0-or-later
// Where each line of a printed message goes: the page edges from the margins,
// the header block, the body broken into lines and pages, the page numbers.
// Qt-free; the printer code draws the items as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/config.h"

namespace corvan::display {

// The printer's measures, in its dots.
struct PageMetrics {
  int width = 0, height = 0;  // printable area
  int dpiX = 0, dpiY = 0;     // logical dots per inch
  int lineHeight = 0;         // character height + external leading
  int charWidth = 0;          // average character width
};

struct PageEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// left = dpmmX * m(Left), top = dpmmY * m(Top), right = width - 50 - dpmmX *
// m(Right), bottom = height - dpmmY * m(Bottom), less 2 * lineHeight (at
// least 2 * charWidth) with page numbers at the bottom, so that the number
// line below it stays on the page; dots per millimetre = dpi / 25 (integer
// division).
PageEdges pageEdges(const PageMetrics& m, const PrintSettings& s);

// The addressing lines of the header block.
struct PrintHeader {
  std::string satellite, destination, source, title;
  std::uint32_t fileNumber = 0;
};

// One text drawn at (x, y), y the top of its line.
struct PrintItem {
  int x = 0, y = 0;
  std::u32string text;
  bool body = false;  // a line of the message (not header block or page number)
  bool operator==(const PrintItem&) const = default;
};

struct PrintedPage {
  std::vector<PrintItem> items;  // in drawing order: page number/header first, body, bottom number
  int bodyLines = 0;
};

// "[Page %d]"
std::u32string pageNumberText(int page);

// The pages of the text. A carriage return (with a line feed right after it)
// or a lone line feed ends a line and is not printed; a longer line is
// broken where the next character would reach the right edge. Each line
// and each page takes at least one character, so margins wider than the
// paper still end the job.
std::vector<PrintedPage> layoutPages(const std::u32string& text, const PageMetrics& m, const PrintSettings& s,
                                     const PrintHeader& header);

}  // namespace corvan::display
