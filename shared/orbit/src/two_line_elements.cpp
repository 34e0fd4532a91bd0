// SPDX-License-Identifier: GPL-3.0-or-later
// Two-line element sets: every field is cut from its own columns and read as
// a number on its own, so a damaged line is refused instead of read shifted.
#include <corvan/shared/orbital_elements.h>

#include <charconv>
#include <cmath>

namespace corvan::shared {

namespace {

// Columns first..last (1-based, inclusive) of a line, shorter at the line's end.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  // Refusing 0 keeps first - 1 from wrapping. A field starting past the end is empty: columns 64
  // to 68 of a 63-character line give nothing.
  if (first == 0 || first > line.size()) return {};
  const std::size_t end = std::min(last, line.size());
  return line.substr(first - 1, end - first + 1);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A decimal real filling the whole (trimmed) field; a leading '+' is allowed.
std::optional<double> real(std::string_view field) {
  field = trim(field);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // from_chars stops at the first character it cannot use, so the end check refuses "12x" or two
  // numbers in one field. It also accepts "inf" and "nan", which the finiteness test turns away.
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// An unsigned decimal integer filling the whole (trimmed) field.
std::optional<std::uint32_t> whole(std::string_view field) {
  field = trim(field);
  if (field.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  // A minus sign, an inner space or a value above 32 bits is refused here.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return v;
}

// The catalogue's packed form with an assumed leading point: "-11606-4" is
// -0.11606e-4. A blank field is 0.
std::optional<double> packedReal(std::string_view field) {
  field = trim(field);
  if (field.empty()) return 0.0;
  double sign = 1;
  if (field.front() == '-' || field.front() == '+') {
    sign = field.front() == '-' ? -1 : 1;
    field.remove_prefix(1);
  }
  // The leading sign is gone, so the first sign found belongs to the exponent.
  std::size_t split = field.find_first_of("+-");
  // There must be at least one digit before the exponent sign and exactly one character after it.
  if (split == std::string_view::npos || split == 0 || split + 2 != field.size()) return std::nullopt;
  const auto mantissa = whole(field.substr(0, split));
  const char expDigit = field[split + 1];
  if (!mantissa || expDigit < '0' || expDigit > '9') return std::nullopt;
  const int exponent = (field[split] == '-' ? -1 : 1) * (expDigit - '0');
  // The number of digits places the point: "11606-4" has split = 5, so 11606 / 100000 = 0.11606,
  // and the exponent makes it 0.000011606.
  const double m = *mantissa / std::pow(10.0, static_cast<double>(split));
  return sign * m * std::pow(10.0, exponent);
}

}  // namespace

bool plausibleElements(const OrbitalElements& e) {
  const double values[] = {e.epochDay,     e.meanMotionDot, e.meanMotionDdot, e.bstar,      e.inclination,
                           e.raan,         e.eccentricity,  e.argPerigee,     e.meanAnomaly, e.meanMotion};
  // Finiteness comes first because fabs of an infinite or NaN value says nothing useful about a
  // range.
  for (double v : values)
    if (!std::isfinite(v)) return false;
  // Eccentricity below 1 means a closed orbit, and a positive mean motion is needed because the
  // model divides by it. Day 366 with its fraction is allowed in every year. Angles may be
  // negative or exceed one turn, since only their sines and cosines matter in the end.
  return e.eccentricity >= 0 && e.eccentricity < 1 && e.meanMotion > 0 && e.meanMotion < 100 &&
         e.epochDay >= 1 && e.epochDay < 367 && std::fabs(e.inclination) <= 360 && std::fabs(e.raan) <= 720 &&
         std::fabs(e.argPerigee) <= 720 && std::fabs(e.meanAnomaly) <= 720;
}

// 56 becomes 2056 and 57 becomes 1957.
int fullYear(int twoDigitYear) { return twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

double OrbitalElements::epochJulian() const {
  // Julian date of 1 January 00:00 of the year (proleptic Gregorian), then the day.
  const int y = epochYear - 1;
  // For 2000, y is 1999 and the sum is 729635 + 499 - 19 + 4 = 730119. Day 1.0 then gives
  // 2451544.5, because epochDay counts from 1.
  const long days = 365L * y + y / 4 - y / 100 + y / 400;  // days from 0001-01-01 to 1 January
  return 1721425.5 + static_cast<double>(days) + (epochDay - 1.0);
}

// 2440587.5 is the Julian date of 1 January 1970, 00:00 UTC.
double OrbitalElements::epochUnix() const { return (epochJulian() - 2440587.5) * 86400.0; }

std::optional<OrbitalElements> parseTwoLineElements(std::string_view line1, std::string_view line2,
                                                    std::string_view name) {
  line1 = trim(line1);
  line2 = trim(line2);
  // The minimum lengths reach the last required column of each line, 61 for bstar and 63 for the
  // mean motion. Only the revolution number may be missing.
  if (line1.size() < 61 || line2.size() < 63 || line1[0] != '1' || line2[0] != '2' || line1[1] != ' ' ||
      line2[1] != ' ')
    return std::nullopt;
  OrbitalElements e;
  e.name = std::string(trim(name));
  const auto catalog = whole(columns(line1, 3, 7));
  const auto year = whole(columns(line1, 19, 20));
  const auto day = real(columns(line1, 21, 32));
  const auto ndot = real(columns(line1, 34, 43));
  const auto nddot = packedReal(columns(line1, 45, 52));
  const auto bstar = packedReal(columns(line1, 54, 61));
  const auto incl = real(columns(line2, 9, 16));
  const auto raan = real(columns(line2, 18, 25));
  // The eccentricity is written without its point, so it is read as an integer and scaled below:
  // 0006703 becomes 0.0006703.
  const auto ecc = whole(columns(line2, 27, 33));
  const auto argp = real(columns(line2, 35, 42));
  const auto ma = real(columns(line2, 44, 51));
  const auto mm = real(columns(line2, 53, 63));
  // One unreadable field refuses the whole set. The year is limited to two digits before fullYear
  // sees it.
  if (!catalog || !year || *year > 99 || !day || !ndot || !nddot || !bstar || !incl || !raan || !ecc || !argp ||
      !ma || !mm)
    return std::nullopt;
  e.catalogNumber = *catalog;
  e.epochYear = fullYear(static_cast<int>(*year));
  e.epochDay = *day;
  e.meanMotionDot = *ndot;
  e.meanMotionDdot = *nddot;
  e.bstar = *bstar;
  e.inclination = *incl;
  e.raan = *raan;
  e.eccentricity = *ecc * 1e-7;
  e.argPerigee = *argp;
  e.meanAnomaly = *ma;
  e.meanMotion = *mm;
  // A blank or unreadable revolution number becomes 0 and does not refuse the set.
  e.revolution = whole(columns(line2, 64, 68)).value_or(0);
  if (!plausibleElements(e)) return std::nullopt;
  return e;
}

std::vector<OrbitalElements> parseTwoLineText(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Dropping blank lines keeps a name and its two element lines next to each other by index.
    if (!trim(line).empty()) lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  std::vector<OrbitalElements> sets;
  std::string_view name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trim(lines[i]);
    if (line.size() > 1 && line[0] == '1' && line[1] == ' ' && i + 1 < lines.size()) {
      // The second line is skipped only if the pair parses. After a failure the loop looks at it
      // on its own, so a valid set starting there is still found.
      if (auto e = parseTwoLineElements(line, lines[i + 1], name)) {
        sets.push_back(std::move(*e));
        ++i;
      }
      // A name serves one attempt only, so it cannot carry over to a following set that has none.
      name = {};
    } else {
      // A name line; a leading "0 " (the three-line form of some catalogues) is dropped.
      name = line.size() > 2 && line[0] == '0' && line[1] == ' ' ? line.substr(2) : line;
    }
  }
  return sets;
}

}  // namespace corvan::shared
