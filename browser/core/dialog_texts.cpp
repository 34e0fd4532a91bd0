// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dialog_texts.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <corvan/shared/request_table.h>

#include "core/browser.h"
#include "core/list_layout.h"

namespace corvan::browser {

namespace {

// Turns entries, statistics and the displayed list into texts for dialogs and printed pages, and
// reads a typed file number back. The functions keep no state between calls; the current time and
// the status arrive from the caller. Times pass through one small UTC formatter that knows only
// %H, %M, %S, %d, %b and %Y and copies other codes through unchanged.
std::string utcText(std::uint32_t t, const char* format) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  // Month names in English whatever the locale: the C locale's strftime.
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string out;
  char b[16];
  for (const char* f = format; *f; ++f) {
    if (*f != '%' || !f[1]) {
      out += *f;
      continue;
    }
    switch (*++f) {
      case 'H': std::snprintf(b, sizeof b, "%02d", tm.tm_hour); break;
      case 'M': std::snprintf(b, sizeof b, "%02d", tm.tm_min); break;
      case 'S': std::snprintf(b, sizeof b, "%02d", tm.tm_sec); break;
      case 'd': std::snprintf(b, sizeof b, "%02d", tm.tm_mday); break;
      case 'b': std::snprintf(b, sizeof b, "%s", kMonths[tm.tm_mon % 12]); break;
      case 'Y': std::snprintf(b, sizeof b, "%d", tm.tm_year + 1900); break;
      default: std::snprintf(b, sizeof b, "%%%c", *f); break;
    }
    out += b;
  }
  return out;
}

// Sets the length to exactly 45: shorter text gets trailing spaces, longer text loses its end.
std::string padded(std::string text) {
  text.resize(45, ' ');
  return text;
}

std::string share(unsigned count, unsigned total) {
  // A total of 0 would divide by zero, so it shows 0%. The division drops the fraction: 2 of 3
  // gives 66%.
  const unsigned pct = total == 0 ? 0 : count * 100u / total;
  char b[32];
  std::snprintf(b, sizeof b, "%u\t%3u%%", count, pct);
  return b;
}

}  // namespace

std::string compressionName(std::uint8_t c) {
  switch (c) {
    case 0: return "Uncompressed";
    case 1: return "PKPAK";
    case 2: return "PKZIP";
    case 3: return "LHArc";
    default: return "Unknown";
  }
}

std::string statusName(std::uint8_t code) {
  static const char* kNames[] = {"Unknown", "Never", "Unknown", "Downloaded", "Grab", "Auto3",
                                 "Auto2",   "Auto1", "Auto",    "Priority",   "Mine"};
  // The code is the index, so the names must stay in code order; anything above 10 would read past
  // the end.
  return code <= 10 ? kNames[code] : "Unknown";
}

std::string fileTypeLine(std::uint8_t fileType) {
  char b[80];
  std::snprintf(b, sizeof b, "%3i %.49s", static_cast<int>(fileType), fileTypeText(fileType).c_str());
  return b;
}

// Time 0 gives "000000 01 Jan 1970".
std::string uploadedAtText(std::uint32_t t) { return utcText(t, "%H%M%S %d %b %Y"); }

// A file whose expiry equals now already counts as expired.
std::string expiryText(std::uint32_t expireTime, std::uint32_t now) {
  return utcText(expireTime, expireTime <= now ? "This file expired on %H%M %d %b %Y"
                                               : "This file will expire on %H%M %d %b %Y");
}

ControlTexts messageInformationTexts(const DirectoryEntry& e, std::uint8_t statusByte, std::uint32_t now) {
  char number[16], size[16], pct[8];
  std::snprintf(number, sizeof number, "%x", static_cast<unsigned>(e.fileNumber));
  std::snprintf(size, sizeof size, "%u", static_cast<unsigned>(e.fileSize));
  if (e.percent == 0)
    std::snprintf(pct, sizeof pct, "--");
  else
    std::snprintf(pct, sizeof pct, "%2i", static_cast<int>(e.percent));
  ControlTexts t = {
      {101, number},
      {2, e.source.value_or("")},
      {3, e.destination.value_or("")},
      {4, e.title.value_or("")},
      {5, e.keywords.value_or("")},
      {6, uploadedAtText(e.uploadTime)},
      {7, fileTypeLine(e.fileType)},
      {8, e.fileName},
      {9, size},
      {10, statusName(statusByte & shared::request_status::kCodeMask)},
      {11, pct},
      {12, compressionName(e.compression)},
      {15, e.uploader.substr(0, kUploaderChars)},
      {102, expiryText(e.expireTime, now)},
  };
  // Every text gets the same width here, so the "--" for a percentage of 0 becomes two dashes and
  // 43 spaces.
  for (auto& [id, text] : t) text = padded(std::move(text));
  return t;
}

// User, BBS and log counts are shares of the loaded entries, while the compression kinds are
// shares of the compressed ones only. A negative displayed count shows as 0.
ControlTexts statisticsTexts(const DirectoryStatistics& s, int displayed) {
  return {
      {101, std::to_string(s.loaded)},
      {2, share(s.user, s.loaded)},
      {3, share(s.bbs, s.loaded)},
      {4, share(s.log, s.loaded)},
      {5, std::to_string(s.compressed)},
      {6, share(s.pkpak, s.compressed)},
      {7, share(s.pkzip, s.compressed)},
      {8, share(s.lha, s.compressed)},
      {9, share(s.otherCompression, s.compressed)},
      {10, std::to_string(s.markedForDownload)},
      {102, std::to_string(displayed < 0 ? 0 : displayed)},
  };
}

void fillSearch(DirectoryList& directory, const SearchFields& fields, DisplayList& shown) {
  shown.fill(directory, [&](const DirectoryEntry& e) { return searchMatches(e, fields); });
}

// Reads hexadecimal, the form messageInformationTexts shows. Eight digits fill 32 bits, hence the
// cut. "1A2" gives 418 and "12xy" gives 18; text that starts with no number, or a value of 0,
// gives nullopt.
std::optional<std::uint32_t> findNumber(std::string_view text) {
  const std::string t(text.substr(0, 8));
  char* end = nullptr;
  const unsigned long n = std::strtoul(t.c_str(), &end, 16);
  if (end == t.c_str() || n == 0) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

int entryLinesPerPage(int lineHeight, int pageHeight) {
  if (lineHeight <= 0) return 0;
  // Two line heights stay free at the top. With lines of 10 on a page of 100, y runs from 20 to
  // 90, which makes 8 entries.
  int n = 0;
  // Every line whole on the page: its foot no lower than the page's.
  for (int y = 2 * lineHeight; y + lineHeight <= pageHeight; y += lineHeight) ++n;
  return n;
}

std::vector<std::vector<PrintLine>> directoryPrintPages(const DisplayList& shown,
                                                        const std::function<std::uint8_t(std::uint32_t)>& statusOf,
                                                        int perPage) {
  // Starting with one page means an empty list still yields a page, without lines.
  std::vector<std::vector<PrintLine>> pages(1);
  if (perPage <= 0) return pages;
  for (int i = 0; i < shown.count(); ++i) {
    // A new page opens only when another entry is waiting, so a full last page is not followed by
    // a blank one: at 8 per page, 8 entries give one page and 9 give two.
    if (static_cast<int>(pages.back().size()) == perPage) pages.emplace_back();
    const DirectoryEntry* e = shown.at(i);
    pages.back().push_back({fileNumberText(e->fileNumber), lineText(*e, statusOf(e->fileNumber))});
  }
  return pages;
}

}  // namespace corvan::browser
