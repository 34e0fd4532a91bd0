// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/list_layout.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace corvan::browser {

ListGeometry ListGeometry::compute(int w, int h, int cw, int lh) {
  ListGeometry g;
  g.charWidth = cw > 0 ? cw : 1;
  g.lineHeight = lh > 0 ? lh : 1;
  lh = g.lineHeight;
  cw = g.charWidth;
  g.toolbar = {0, 0, w, kToolbarHeight};
  g.left = 6;
  g.top = 2 * lh + kToolbarHeight;
  g.right = w - 23;
  g.bottom = ((h - 63) / lh) * lh + 2 * lh;
  g.visibleRows = (g.bottom - g.top) / lh;
  g.visibleColumns = (g.right - g.left) / cw;
  g.verticalBar = {w - 22, g.top - 1, 17, g.bottom - g.top + 2};
  g.horizontalBar = {5, g.bottom + 1, w - 26, 17};
  return g;
}

// Pixels below the last whole row count as outside: in a list 380 pixels high with 16 pixel lines,
// the last 12 belong to no row.
int ListGeometry::rowAt(int x, int y) const {
  if (x < left || x >= right || y < top || y >= bottom) return 0;
  const int row = (y - top) / lineHeight + 1;
  return row <= visibleRows ? row : 0;
}

char statusLetter(unsigned code) {
  // Indexed by the same codes as kWords below: 4 is 'g' here and GRAB there.
  static constexpr char kLetters[] = "ENEDg321APM";
  return code < 11 ? kLetters[code] : 'E';
}

std::string_view statusWord(unsigned code) {
  static constexpr std::array<std::string_view, 11> kWords = {
      " ", "NEVER", "ERROR", "DOWNLOADED", "GRAB", "AUTO3", "AUTO2", "AUTO1", "AUTO", "PRIORITY", "MINE"};
  return code < kWords.size() ? kWords[code] : std::string_view{};
}

std::string fileNumberText(std::uint32_t fileNumber) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%-8X", static_cast<unsigned>(fileNumber));
  return buf;
}

std::string uploadTimeText(std::uint32_t unixTime) {
  // A table of its own keeps the month names the same in every locale; time 0 gives "0000 01Jan70
  // ".
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d %02d%s%02d ", tm.tm_hour, tm.tm_min, tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year % 100);
  return buf;
}

namespace {
// Appends the text cut or blank-filled to exactly width characters.
void padded(std::string& out, std::string_view text, std::size_t width) {
  const auto n = std::min(text.size(), width);
  out.append(text.substr(0, n));
  out.append(width - n, ' ');
}
}  // namespace

std::string lineText(const DirectoryEntry& e, std::uint8_t statusByte) {
  std::string s;
  s.reserve(104);
  s += statusLetter(statusByte & 0x0F);
  s += ' ';
  padded(s, e.destination.value_or(""), 7);
  s += ' ';
  padded(s, e.source.value_or(""), 7);
  s += ' ';
  s += uploadTimeText(e.uploadTime);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6u", static_cast<unsigned>(e.fileSize));
  s += buf;
  s += ' ';
  // A disk mark of 1 or 2 takes the place of the percentage, and a percentage of 0 shows as
  // blanks. The cell stays three characters wide so that the title keeps its column.
  if (e.diskMark == 1) {
    s += "MSG";
  } else if (e.diskMark == 2) {
    s += "PIC";
  } else if (e.percent != 0) {
    std::snprintf(buf, sizeof buf, "%3i", static_cast<int>(e.percent));
    s += buf;
  } else {
    s += "   ";
  }
  s += ' ';
  padded(s, e.title ? std::string_view(*e.title) : std::string_view(e.fileName), 29);
  s += ' ';
  padded(s, e.keywords.value_or(""), 29);
  return s;
}

std::string_view visiblePart(std::string_view text, int shift, int columns) {
  if (shift < 0) shift = 0;
  // substr throws when the start lies past the end, and a negative column count would convert to a
  // huge length.
  if (columns <= 0 || static_cast<std::size_t>(shift) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(shift), static_cast<std::size_t>(columns));
}

}  // namespace corvan::browser
