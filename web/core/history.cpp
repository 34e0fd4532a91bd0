// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <corvan/shared/directory_entry.h>
#include <corvan/shared/directory_store.h>
#include <corvan/shared/message_path.h>

#include "core/json.h"

namespace corvan::web {

namespace fs = std::filesystem;

namespace {

// Reads the pass log and the finish times of downloads, joins the two by time and renders the
// result as JSON or as an SVG bar chart. parsePassLog makes the records with files at 0;
// countFiles then fills files in from the sorted list downloadTimes returns, so it has to run
// before the JSON or a chart of files can show them. Times are held as unix seconds, while the
// log's clock and the chart's day labels are local time.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "%H:%M:%S %d %b %Y" in local time, as the engine writes it.
std::optional<std::int64_t> localClock(std::string_view text) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int h, mi, s, d, y;
  char month[4] = {};
  const std::string t(text);
  // All six fields must be read, or the line has no time. 12:34:56 05 Mar 2024 gives h=12, d=5,
  // month=Mar and y=2024; text after the year is ignored.
  if (std::sscanf(t.c_str(), "%2d:%2d:%2d %2d %3s %4d", &h, &mi, &s, &d, month, &y) != 6) return std::nullopt;
  int mon = -1;
  for (int i = 0; i < 12; ++i)
    if (std::strcmp(month, kMonths[i]) == 0) mon = i;
  if (mon < 0) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mon;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t v = std::mktime(&tm);
  if (v == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// The line must start with prefix, which the callers have tested; substr would throw on a line
// shorter than it. strtoll skips leading spaces, stops at the first character that doesn't fit and
// gives 0 when there are no digits.
long long numberAfter(std::string_view line, std::string_view prefix) {
  const std::string rest(line.substr(prefix.size()));
  return std::strtoll(rest.c_str(), nullptr, 10);
}

}  // namespace

std::vector<PassRecord> parsePassLog(std::string_view text) {
  std::vector<PassRecord> out;
  bool open = false, inUploads = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Takes CRLF line ends too; otherwise the exact comparison with Uploads Made would fail.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (startsWith(line, "Session started at ")) {
      const auto t = localClock(line.substr(19));
      // Without a start time there is no record, and open goes false so that the lines that follow
      // aren't added to the record before.
      if (!t) {
        open = false;
        continue;
      }
      PassRecord record;
      record.start = record.end = *t;
      out.push_back(std::move(record));
      open = true;
      inUploads = false;
    } else if (!open) {
      continue;
    } else if (startsWith(line, "TOTAL bytes received")) {
      out.back().bytes = static_cast<std::uint32_t>(numberAfter(line, "TOTAL bytes received"));
    } else if (startsWith(line, "Average BPS")) {
      out.back().bps = static_cast<int>(numberAfter(line, "Average BPS"));
    } else if (startsWith(line, "Percent EFFICIENCY")) {
      out.back().efficiency = static_cast<int>(numberAfter(line, "Percent EFFICIENCY"));
    } else if (line == "Uploads Made") {
      inUploads = true;
    } else if (startsWith(line, "Session closed at ")) {
      // An end earlier than the start, as after a clock set back, is raised to the start; an
      // unreadable one leaves end equal to start.
      if (const auto t = localClock(line.substr(18))) out.back().end = std::max(*t, out.back().start);
      open = false;
    } else if (inUploads && !line.empty()) {
      // Reached only by lines no test above took, so a totals line is not mistaken for an upload
      // even after the heading.
      out.back().uploads.emplace_back(line);
    }
  }
  return out;
}

std::vector<std::int64_t> downloadTimes(const fs::path& satelliteFolder) {
  std::vector<std::int64_t> times;
  for (const auto& folder : {satelliteFolder, satelliteFolder / shared::kPostedFolder}) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string ext = shared::upperCase(it->path().extension().string());
      if (ext != ".DL" && ext != ".DL1") continue;
      if (!shared::hexFileNumber(it->path().stem().string())) continue;
      struct stat st {};
      // stat follows links, so a link to a regular file counts here by its target's time.
      if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) times.push_back(st.st_mtim.tv_sec);
    }
  }
  std::sort(times.begin(), times.end());
  return times;
}

void countFiles(std::vector<PassRecord>& records, const std::vector<std::int64_t>& times) {
  for (auto& r : records) {
    // Needs times in ascending order. Both ends count: for start 1000 and end 1600 the times 1000
    // and 1660 are in, 999 and 1661 are out. A download in the grace minute that also falls in the
    // next pass is counted in both.
    const auto from = std::lower_bound(times.begin(), times.end(), r.start);
    const auto to = std::upper_bound(times.begin(), times.end(), r.end + 60);
    r.files = static_cast<int>(std::max<std::ptrdiff_t>(0, to - from));
  }
}

std::vector<PassRecord> recordsSince(const std::vector<PassRecord>& records, std::int64_t since) {
  std::vector<PassRecord> out;
  for (const auto& r : records)
    if (r.start >= since) out.push_back(r);
  return out;
}

std::string historyJson(const std::vector<PassRecord>& records) {
  JsonWriter w;
  w.beginObject().key("passes").beginArray();
  for (const auto& r : records) {
    w.beginObject();
    w.key("start").number(r.start).key("end").number(r.end).key("bytes").number(r.bytes);
    w.key("bps").number(r.bps).key("efficiency").number(r.efficiency).key("files").number(r.files);
    w.key("uploads").beginArray();
    for (const auto& u : r.uploads) w.text(u);
    w.endArray().endObject();
  }
  w.endArray().endObject();
  return w.take();
}

std::string historySvg(const std::vector<PassRecord>& records, HistoryValue value, std::string_view title) {
  constexpr double kWidth = 600, kHeight = 160, kLeft = 48, kBottom = 20, kTop = 8;
  const auto of = [value](const PassRecord& r) -> double {
    return value == HistoryValue::Bytes ? static_cast<double>(r.bytes) : static_cast<double>(r.files);
  };
  // Starting at 1 keeps the division below from being by zero when all values are 0.
  double most = 1;
  for (const auto& r : records) most = std::max(most, of(r));
  std::string svg;
  char b[320];
  std::snprintf(b, sizeof b, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\" role=\"img\">",
                kWidth, kHeight);
  svg += b;
  svg += "<title>" + htmlEscape(title) + "</title>";
  const double plotHeight = kHeight - kBottom - kTop;
  std::snprintf(b, sizeof b,
                "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#888\"/>"
                "<text x=\"%.0f\" y=\"%.0f\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">%.0f</text>"
                "<text x=\"%.0f\" y=\"%.0f\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">0</text>",
                kLeft, kHeight - kBottom, kWidth, kHeight - kBottom, kLeft - 4, kTop + 10, most, kLeft - 4,
                kHeight - kBottom);
  svg += b;
  const std::size_t n = records.size();
  if (n > 0) {
    // With 10 passes a slot is 552 / 10 = 55.2 wide and its bar 44.2, centred with 5.5 on either
    // side. The minimum of 1 keeps bars visible when there are many passes.
    const double slot = (kWidth - kLeft) / static_cast<double>(n);
    const double bar = std::max(1.0, slot * 0.8);
    for (std::size_t i = 0; i < n; ++i) {
      // The largest value fills the plot height of 132, so its bar starts at y = 140 - 132 = 8,
      // the top margin.
      const double h = plotHeight * of(records[i]) / most;
      std::snprintf(b, sizeof b, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#1565c0\"/>",
                    kLeft + slot * static_cast<double>(i) + (slot - bar) / 2, kHeight - kBottom - h, bar, h);
      svg += b;
    }
    // Only the first and last pass get a day label; with one pass both are the same, and the break
    // below stops a second label.
    for (const std::size_t i : {std::size_t{0}, n - 1}) {
      const std::time_t t = static_cast<std::time_t>(records[i].start);
      std::tm tm{};
      localtime_r(&t, &tm);
      char day[16];
      std::strftime(day, sizeof day, "%d.%m.", &tm);
      std::snprintf(b, sizeof b, "<text x=\"%.1f\" y=\"%.0f\" font-size=\"11\" text-anchor=\"%s\" fill=\"#444\">%s</text>",
                    i == 0 ? kLeft : kWidth, kHeight - 5, i == 0 ? "start" : "end", day);
      svg += b;
      if (n == 1) break;
    }
  }
  svg += "</svg>";
  return svg;
}

}  // namespace corvan::web
