// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/print_layout.h"

#include <algorithm>
#include <cstdio>

#include "core/message_file.h"

namespace corvan::display {

namespace {

// Breaks decoded message text into pages of positioned strings without touching a printer.
// pageEdges turns the margins into device units, then layoutPages walks the text once with a
// single position that carries over from page to page. Positions are the tops of lines, and the
// width of a line is counted in average character widths, which suits a fixed-pitch font.
std::u32string widen(const std::string& s) { return decodeMessageText({s.begin(), s.end()}); }

std::u32string ascii(const char* s) { return std::u32string(s, s + std::char_traits<char>::length(s)); }

// x of a text centred between the edges, as the page numbers are placed.
int centred(const PageEdges& e, std::size_t length, int charWidth) {
  // With edges 0 and 1000, width 10 and the 8 characters of "[Page 1]", x is 500 - 40 = 460.
  return e.left + (e.right - e.left) / 2 - static_cast<int>(length / 2) * charWidth;
}

}  // namespace

// The division yields whole dots per millimetre: 300 dpi gives 12, so a left margin of "1.5" (15
// mm) starts at 180.
PageEdges pageEdges(const PageMetrics& m, const PrintSettings& s) {
  const int dpmmX = m.dpiX / 25;
  const int dpmmY = m.dpiY / 25;
  PageEdges e;
  e.left = dpmmX * marginMillimetres(s.left);
  e.top = dpmmY * marginMillimetres(s.top);
  e.right = m.width - 50 - dpmmX * marginMillimetres(s.right);
  e.bottom = m.height - dpmmY * marginMillimetres(s.bottom);
  // The number line goes one line below the bottom edge and must be whole
  // on the page: two line heights, where two character widths are less.
  if (s.pageNumbers == print_choice::kPageBottom) e.bottom -= std::max(2 * m.charWidth, 2 * m.lineHeight);
  return e;
}

std::u32string pageNumberText(int page) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[Page %d]", page);
  return ascii(buf);
}

// Empty text yields no pages at all, so not even a header block is printed for it.
std::vector<PrintedPage> layoutPages(const std::u32string& text, const PageMetrics& m, const PrintSettings& s,
                                     const PrintHeader& header) {
  std::vector<PrintedPage> pages;
  const PageEdges e = pageEdges(m, s);
  // A zero measure would keep y or x from advancing, and a page or line would never fill.
  const int lh = std::max(m.lineHeight, 1);
  const int cw = std::max(m.charWidth, 1);
  char number[16];
  std::snprintf(number, sizeof number, "%lX", static_cast<unsigned long>(header.fileNumber));

  std::size_t pos = 0;
  for (int page = 1; pos < text.size(); ++page) {
    PrintedPage out;
    int y = e.top;
    const bool block = (s.headers == print_choice::kHeaderFirst && page == 1) ||
                       s.headers == print_choice::kHeaderEvery;
    if (block) {
      if (s.pageNumbers == print_choice::kPageTop) {
        const std::u32string n = pageNumberText(page);
        out.items.push_back({centred(e, n.size(), cw), y, n});
        y += 2 * lh;
      }
      const std::u32string lines[] = {ascii("Message [") + widen(header.satellite) + U":" + ascii(number) + U"]",
                                      ascii("To   :  ") + widen(header.destination),
                                      ascii("From :  ") + widen(header.source),
                                      ascii("Title:  ") + widen(header.title)};
      for (const auto& l : lines) {
        out.items.push_back({e.left, y, l});
        y += lh;
      }
      y += lh;  // one empty line after the title
    }
    // Each page takes at least one body line even if the margins leave no room; otherwise pos
    // would stand still and pages would be added without end.
    bool first = true;
    // A body line is printed only when its foot is above the bottom edge.
    while ((y + lh <= e.bottom || first) && pos < text.size()) {
      first = false;
      std::u32string line;
      int x = e.left;
      while (pos < text.size()) {
        const char32_t c = text[pos];
        // CR, LF and CR LF each end one line. Line ends are tested before the width, so a line
        // that exactly fills the row does not leave an empty one behind it.
        if (c == U'\r') {
          ++pos;
          if (pos < text.size() && text[pos] == U'\n') ++pos;
          break;
        }
        if (c == U'\n') {
          ++pos;
          break;
        }
        // The character stays unread and opens the next line. With left 0, right 25 and width 10,
        // characters start at 0, 10 and 20, and the fourth wraps. A line takes at least one
        // character, however narrow the page.
        if (x >= e.right && !line.empty()) break;
        line.push_back(c);
        x += cw;
        ++pos;
      }
      out.items.push_back({e.left, y, line, true});
      ++out.bodyLines;
      y += lh;
    }
    if (s.pageNumbers == print_choice::kPageBottom) {
      const std::u32string n = pageNumberText(page);
      // pageEdges has already raised the bottom edge for this line. With height 1000, line height
      // 20 and no margin, the edge is 960 and the number fills 980 to 1000.
      out.items.push_back({centred(e, n.size(), cw), e.bottom + lh, n});
    }
    pages.push_back(std::move(out));
  }
  return pages;
}

}  // namespace corvan::display
