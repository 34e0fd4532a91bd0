// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

#include <corvan/shared/utc_time.h>

#include "core/json.h"

namespace corvan::web {

namespace {

// Reads a table of satellite passes from text and renders it as JSON or as a polar plot.
// parsePassList() cuts the text into lines and parseRow() cuts each into words, counting the fixed
// columns from the end because the name may have several words; a line with any unreadable field
// yields no row. The rows then serve currentOrNextPass(), passesJson() and sampleFromPassList(),
// whose samples have the form polarSvg() draws. Times are UTC seconds and angles degrees
// throughout.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// "YYYY-MM-DD" and "HH:MM:SS" (a trailing '<' or '>' set aside) in UTC.
std::optional<double> utcTime(std::string_view date, std::string_view time, char* mark) {
  *mark = ' ';
  // The mark must come off before the length check: "12:00:00<" leaves the eight characters of the
  // time and '<' in mark.
  if (!time.empty() && (time.back() == '<' || time.back() == '>')) {
    *mark = time.back();
    time.remove_suffix(1);
  }
  if (date.size() != 10 || time.size() != 8) return std::nullopt;
  return shared::parseUtcDateTime(std::string(date) + " " + std::string(time));
}

std::optional<double> decimal(std::string_view text) {
  const std::string t(text);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod takes a leading number and ignores the rest, so the end must be reached: "12.5" passes
  // and "12.5x" does not. It also accepts "nan" and "inf", which are refused here. Empty text
  // needs its own test, as end then equals the start.
  if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<PassRow> parseRow(std::string_view line) {
  const auto w = words(line);
  // name..., AOS date, time, az, MAX date, time, el, LOS date, time, az
  if (w.size() < 10) return std::nullopt;
  // Nine columns follow the name, so a line of 11 words has n = 2: the first two words are the
  // name and w[2] is the AOS date.
  const std::size_t n = w.size() - 9;
  PassRow r;
  // Rejoined with single blanks whatever the spacing in the table, which matters because
  // currentOrNextPass() compares names exactly.
  for (std::size_t i = 0; i < n; ++i) r.satellite += (i ? " " : "") + std::string(w[i]);
  char aosMark, maxMark, losMark;
  const auto aos = utcTime(w[n], w[n + 1], &aosMark);
  const auto aosAz = decimal(w[n + 2]);
  const auto max = utcTime(w[n + 3], w[n + 4], &maxMark);
  const auto el = decimal(w[n + 5]);
  const auto los = utcTime(w[n + 6], w[n + 7], &losMark);
  const auto losAz = decimal(w[n + 8]);
  if (!aos || !aosAz || !max || !el || !los || !losAz) return std::nullopt;
  r.aos = *aos;
  r.maxTime = *max;
  r.los = *los;
  r.aosAzimuth = *aosAz;
  r.maxElevation = *el;
  r.losAzimuth = *losAz;
  // Only '<' at the start and '>' at the end carry meaning; other marks are read off and dropped.
  r.startsBefore = aosMark == '<';
  r.endsAfter = losMark == '>';
  return r;
}

struct Point {
  double x, y;
};

// Azimuth clockwise from north at the top, the horizon at radius r.
Point polarPoint(double azimuth, double elevation, double centre, double r) {
  const double rad = azimuth * std::numbers::pi / 180.0;
  // The zenith falls on the centre and the horizon on the rim: with r = 100, 30 degrees lies 66.7
  // out. Elevations below 0 are held at the rim.
  const double dist = r * (90.0 - std::clamp(elevation, 0.0, 90.0)) / 90.0;
  // SVG's y grows downward, so north is a subtraction. With centre 120 and r 100, azimuth 90 on
  // the horizon gives (220, 120).
  return {centre + dist * std::sin(rad), centre - dist * std::cos(rad)};
}

}  // namespace

std::vector<PassRow> parsePassList(std::string_view text) {
  std::vector<PassRow> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string_view::npos) end = text.size();
    if (auto row = parseRow(text.substr(start, end - start))) rows.push_back(std::move(*row));
    start = end + 1;
  }
  return rows;
}

const PassRow* currentOrNextPass(const std::vector<PassRow>& rows, double now, std::string_view satellite) {
  const PassRow* best = nullptr;
  for (const auto& r : rows) {
    if (!satellite.empty() && r.satellite != satellite) continue;
    if (r.los < now) continue;
    // A pass under way began before any that is still to come, so the smallest aos picks it first,
    // and the rows need not be sorted. The result points into rows and lives only as long as they
    // stay unchanged.
    if (!best || r.aos < best->aos) best = &r;
  }
  return best;
}

std::string passesJson(const std::vector<PassRow>& rows, double now) {
  JsonWriter w;
  w.beginObject().key("now").number(static_cast<std::int64_t>(now)).key("passes").beginArray();
  for (const auto& r : rows) {
    w.beginObject();
    w.key("satellite").text(r.satellite);
    w.key("aos").number(static_cast<std::int64_t>(r.aos));
    w.key("max").number(static_cast<std::int64_t>(r.maxTime));
    w.key("los").number(static_cast<std::int64_t>(r.los));
    w.key("aosAzimuth").real(r.aosAzimuth, 0);
    w.key("maxElevation").real(r.maxElevation, 1);
    w.key("losAzimuth").real(r.losAzimuth, 0);
    // The end is exclusive: at the very second of los the pass is no longer under way.
    w.key("underWay").boolean(r.aos <= now && now < r.los);
    w.endObject();
  }
  w.endArray().endObject();
  return w.take();
}

std::optional<LookSample> sampleFromPassList(std::string_view text, double time) {
  const auto rows = parsePassList(text);
  // No row means the satellite was not listed, and with several it is unclear which one is meant,
  // so neither gives a sample.
  if (rows.size() != 1) return std::nullopt;
  return LookSample{time, rows.front().aosAzimuth, rows.front().maxElevation};
}

std::string polarSvg(const std::vector<LookSample>& track, std::optional<LookSample> now, std::string_view title) {
  constexpr double kSize = 240, kCentre = kSize / 2, kRadius = 100;
  std::string svg;
  char b[256];
  std::snprintf(b, sizeof b,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\" role=\"img\">", kSize, kSize);
  svg += b;
  // Appended straight to the string because a title may be of any length, while b has room only
  // for the short formatted pieces.
  svg += "<title>" + htmlEscape(title) + "</title>";
  // With kRadius 100 the circles come out at 100, 66.7 and 33.3, the same scale polarPoint() uses
  // for the track.
  for (const double el : {0.0, 30.0, 60.0}) {
    std::snprintf(b, sizeof b, "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"%.1f\" fill=\"none\" stroke=\"#888\"/>", kCentre,
                  kCentre, kRadius * (90.0 - el) / 90.0);
    svg += b;
  }
  const struct {
    const char* label;
    double az;
  } kPoints[] = {{"N", 0}, {"E", 90}, {"S", 180}, {"W", 270}};
  for (const auto& p : kPoints) {
    const Point at = polarPoint(p.az, -12, kCentre, kRadius);
    std::snprintf(b, sizeof b,
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
                  "font-size=\"12\" fill=\"#444\">%s</text>",
                  at.x, at.y, p.label);
    svg += b;
  }
  if (!track.empty()) {
    svg += "<polyline fill=\"none\" stroke=\"#1565c0\" stroke-width=\"2\" points=\"";
    for (const auto& s : track) {
      const Point p = polarPoint(s.azimuth, s.elevation, kCentre, kRadius);
      std::snprintf(b, sizeof b, "%.1f,%.1f ", p.x, p.y);
      svg += b;
    }
    svg += "\"/>";
  }
  // Comes after the track because SVG paints in document order, so the dot lies on top of the
  // line.
  if (now) {
    const Point p = polarPoint(now->azimuth, now->elevation, kCentre, kRadius);
    std::snprintf(b, sizeof b, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"#c62828\"/>", p.x, p.y);
    svg += b;
  }
  svg += "</svg>";
  return svg;
}

}  // namespace corvan::web
