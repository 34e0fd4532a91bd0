// SPDX-License-Identifier: GPL-3.0-or-later
// The list window's geometry and the text of its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <corvan/shared/directory_views.h>

#include "core/directory_list.h"

namespace corvan::browser {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

inline constexpr int kToolbarHeight = 36;

// Pixel geometry of the client area, from its width and height and the list
// font's average character width and line height.
struct ListGeometry {
  int left = 0, top = 0, right = 0, bottom = 0;
  int visibleRows = 0, visibleColumns = 0;
  PixelRect toolbar, verticalBar, horizontalBar;
  int lineHeight = 1, charWidth = 1;

  static ListGeometry compute(int clientWidth, int clientHeight, int charWidth, int lineHeight);
  // The 1-based row under a point of the list area, 0 when outside it.
  int rowAt(int x, int y) const;
  // Top pixel of a 1-based row.
  int rowTop(int row) const { return top + (row - 1) * lineHeight; }
  // Where the line text and the column header text start.
  int textLeft() const { return 9 * charWidth + 5; }
};

// The list letter of a status code (the low four bits of a status byte).
char statusLetter(unsigned code);
// The equations' status word of a code, "" for codes beyond MINE.
std::string_view statusWord(unsigned code);

// "%-8lX": the file number cell drawn at the left of each line.
std::string fileNumberText(std::uint32_t fileNumber);
// "%H%M %d%b%y " in UTC, 13 characters.
std::string uploadTimeText(std::uint32_t unixTime);
// The line text (101 characters unless a size needs more than 6 digits).
std::string lineText(const DirectoryEntry& entry, std::uint8_t statusByte);

inline constexpr std::string_view kColumnHeader =
    "S To      From    Upload Time  F Size   % Title                         Keywords                         ";
inline constexpr std::string_view kFileNumberHeader = "FileNum";

// The part of a text drawn after scrolling `shift` characters, at most
// `columns` characters.
std::string_view visiblePart(std::string_view text, int shift, int columns);

// The colour of an entry's line (shared with the web view).
using shared::LineColour;
using shared::lineColour;

}  // namespace corvan::browser
