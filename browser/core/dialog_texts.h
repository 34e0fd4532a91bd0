// SPDX-License-Identifier: GPL-3.0-or-later
// The contents of the browser's dialogs, worked out without a window: the
// message information sheet, the statistics, the file search and the find by
// number, and the page layout of the directory print.
#pragma once

#include <corvan/shared/directory_views.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/directory_list.h"
#include "core/display_list.h"

namespace corvan::browser {

using ControlTexts = std::vector<std::pair<int, std::string>>;

// "Uncompressed", "PKPAK", "PKZIP", "LHArc", else "Unknown".
std::string compressionName(std::uint8_t compression);
// The information sheet's word for a status code: "Never" ... "Mine",
// "Unknown" for 0, 2 and codes beyond MINE.
std::string statusName(std::uint8_t code);
// "%3i" and the file type text (at most 49 characters).
std::string fileTypeLine(std::uint8_t fileType);
// "%H%M%S %d %b %Y" in UTC.
std::string uploadedAtText(std::uint32_t unixTime);
// "This file expired on ..." when the expire time is not later than now,
// else "This file will expire on ...", "%H%M %d %b %Y" in UTC.
std::string expiryText(std::uint32_t expireTime, std::uint32_t now);

// The Message Information dialog's texts by control id, each cut to 45
// characters and padded with blanks.
ControlTexts messageInformationTexts(const DirectoryEntry& entry, std::uint8_t statusByte, std::uint32_t now);

// The Directory Statistics dialog's texts by control id. A share of nothing
// (no entries, no compressed entries) is 0 %.
ControlTexts statisticsTexts(const DirectoryStatistics& stats, int displayed);

// The File Search (shared with the web view).
using shared::SearchFields;
using shared::searchMatches;
// Rebuilds the display list from the whole directory, at most 1000 entries.
void fillSearch(DirectoryList& directory, const SearchFields& fields, DisplayList& shown);

// The Find File text as a file number; nullopt for 0 or text without a
// leading hexadecimal digit.
std::optional<std::uint32_t> findNumber(std::string_view text);

// Directory print: how many entry lines fit a page when the header takes the
// first two lines (lines start at 2 line heights, below the page height).
int entryLinesPerPage(int lineHeight, int pageHeight);

// One printed line: the file number ("%-8lX") and the list line text.
struct PrintLine {
  std::string fileNumber, text;
};
// The display list cut into pages of perPage lines (at least one page, an
// empty one for an empty list). statusOf gives each entry's status byte.
std::vector<std::vector<PrintLine>> directoryPrintPages(const DisplayList& shown,
                                                        const std::function<std::uint8_t(std::uint32_t)>& statusOf,
                                                        int perPage);

}  // namespace corvan::browser
