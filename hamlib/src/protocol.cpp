// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/hamlib/protocol.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvan::hamlib {

namespace {
// Converts between the daemons' text lines and the driver's numbers, without state or I/O. The
// parsers trim a line first and return nothing unless the rest is a whole valid value. The other
// functions round angles into 16-bit results, build the position command, and map mode codes to
// names and back through two tables.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<int> parseReport(std::string_view line) {
  line = trimmed(line);
  constexpr std::string_view kTag = "RPRT ";
  if (line.substr(0, kTag.size()) != kTag) return std::nullopt;
  line = trimmed(line.substr(kTag.size()));
  int n = 0;
  const char* end = line.data() + line.size();
  auto [p, ec] = std::from_chars(line.data(), end, n);
  // The number has to fill the rest of the line: "RPRT -1" gives -1, while "RPRT 0x" is no report.
  if (ec != std::errc() || p != end || line.empty()) return std::nullopt;
  return n;
}

std::optional<double> parseNumber(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.size() > 64) return std::nullopt;
  // from_chars takes a minus sign but not a plus.
  if (line.front() == '+') line.remove_prefix(1);
  double v = 0;
  const char* end = line.data() + line.size();
  auto [p, ec] = std::from_chars(line.data(), end, v, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", which the rounding functions could not handle.
  if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> parseFrequency(std::string_view line) {
  auto v = parseNumber(line);
  // The range is checked before rounding, so the result always fits 32 bits.
  if (!v || *v < 0 || *v > 4294967295.0) return std::nullopt;
  return static_cast<std::uint32_t>(std::llround(*v));
}

std::uint16_t wholeAzimuth(double degrees) {
  // The checks follow the rounding, because 359.7 rounds to 360 and has to become 0; -90 becomes
  // 270.
  long long d = std::llround(std::fmod(degrees, 360.0));
  if (d < 0) d += 360;
  if (d >= 360) d -= 360;
  return static_cast<std::uint16_t>(d);
}

std::int16_t wholeElevation(double degrees) {
  // Limited before the conversion, which would otherwise not fit 16 bits.
  if (degrees > 32767) return 32767;
  if (degrees < -32768) return -32768;
  return static_cast<std::int16_t>(std::llround(degrees));
}

std::string setPositionCommand(int azimuth, int elevation, int azimuthFrom) {
  // 0..359 is a compass bearing, brought into how the rotor counts; outside
  // it the caller means a place on an overlap rotor, sent as it is.
  int az = azimuth;
  // With azimuthFrom -180, 270 is sent as -90 and 179 stays; with 0 nothing changes.
  if (az >= 0 && az < 360 && azimuthFrom < 0 && az >= azimuthFrom + 360) az -= 360;
  char text[48];
  std::snprintf(text, sizeof text, "P %d %d", az, elevation);
  return text;
}

namespace {
struct ModeName {
  std::uint32_t code;
  std::string_view name;
};
// The names the suite sends; the first of a code wins.
constexpr ModeName kModes[] = {
    {0x0001, "FM"}, {0x1001, "FMN"}, {0x0002, "USB"}, {0x0004, "LSB"}, {0x0008, "CW"}, {0x1008, "CW"},
};
// Names read back that the suite counts as one of its modes.
constexpr ModeName kReadAlso[] = {
    {0x0001, "WFM"}, {0x0001, "PKTFM"}, {0x0002, "PKTUSB"}, {0x0004, "PKTLSB"}, {0x0008, "CWR"},
};
}  // namespace

std::optional<std::string_view> modeName(std::uint32_t mode) {
  for (const ModeName& m : kModes)
    if (m.code == mode) return m.name;
  return std::nullopt;
}

// "CW" is listed under two codes and reads back as 0x0008, the earlier entry. "PKTUSB" is found
// only in the second table and gives 0x0002.
std::uint32_t modeCode(std::string_view name) {
  name = trimmed(name);
  for (const ModeName& m : kModes)
    if (m.name == name) return m.code;
  for (const ModeName& m : kReadAlso)
    if (m.name == name) return m.code;
  return 0;
}

}  // namespace corvan::hamlib
