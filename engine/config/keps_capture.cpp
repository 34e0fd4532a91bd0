// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/keps_capture.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "broadcast/program_bus.h"
#include "core/engine.h"

namespace corvan::engine {

namespace {

inline constexpr std::uint32_t kKepsUpdatedMessage = 2037;  // WM_USER + 1013

// Columns first..last (1-based, inclusive) of a line; shorter lines give
// what they have.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// A decimal integer as C's atol reads it: blanks, an optional sign, digits;
// whatever follows is ignored, no digits give 0.
long integerField(std::string_view s) {
  s = skipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    if (value < 100000000L) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A decimal fraction with optional sign and exponent, read the same way
// whatever the process locale (a comma locale must not change the keps).
double realField(std::string_view s) {
  s = skipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  return value;
}

// The line starting at pos, up to (not including) the next line feed.
std::string_view lineAt(std::string_view text, std::size_t pos, std::size_t* next) {
  if (pos >= text.size()) {
    *next = text.size();
    return {};
  }
  const std::size_t lf = text.find('\n', pos);
  const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
  *next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::string_view line = text.substr(pos, end - pos);
  // Bulletins written with CR LF keep the columns of those without.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<shared::KepsRecord> parseKepsText(std::string_view text) {
  const std::size_t firstLf = text.find('\n');
  if (firstLf == std::string_view::npos) return std::nullopt;
  std::string name(text.substr(0, firstLf));
  if (name.size() > 12) name.resize(12);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();

  std::size_t next = 0;
  const std::string_view line1 = lineAt(text, firstLf + 1, &next);
  if (line1.empty() || line1.front() != '1') return std::nullopt;
  const std::string_view line2 = lineAt(text, next, &next);
  if (line2.empty() || line2.front() != '2') return std::nullopt;

  shared::KepsRecord r = shared::newKepsRecord();
  r.setName(name);
  // The store's key is 16 bits: a larger number would match another
  // satellite's record, so it is taken as no set at all.
  const long catalog = integerField(columns(line1, 3, 7));
  if (catalog <= 0 || catalog > 0xFFFF) return std::nullopt;
  r.catalogNumber = static_cast<std::uint16_t>(catalog);
  r.elementSet = static_cast<std::int32_t>(integerField(columns(line1, 66, 68)));
  r.epochRev = static_cast<std::int32_t>(integerField(columns(line2, 64, 68)) & 0xFFFF);
  r.epochDay = realField(columns(line1, 21, 32));
  r.decayRate = realField(columns(line1, 35, 43));
  r.inclination = realField(columns(line2, 9, 16));
  r.raan = realField(columns(line2, 18, 25));
  r.eccentricity = static_cast<double>(integerField(columns(line2, 27, 33))) * 0.0000001;
  r.argPerigee = realField(columns(line2, 35, 42));
  r.meanAnomaly = realField(columns(line2, 44, 51));
  r.meanMotion = realField(columns(line2, 53, 63));
  r.epochYear = static_cast<std::int16_t>(integerField(columns(line1, 19, 20)));
  return r;
}

KepsCapture CaptureKeps(Engine& engine, std::string_view text, const std::filesystem::path& storePath) {
  if (text.size() < kKepsMinimumText) return KepsCapture::TooShort;
  // One try per pass, whatever becomes of it.
  engine.ax25.kepsSuspended = true;

  auto candidate = parseKepsText(text);
  if (!candidate) return KepsCapture::NotASet;
  auto store = shared::readKepsStoreFile(storePath);
  if (!store) return KepsCapture::NoStore;
  const int slot = shared::findCatalogSlot(*store, candidate->catalogNumber);
  if (slot < 0) return KepsCapture::NotInStore;
  auto& stored = (*store)[static_cast<std::size_t>(slot)];
  if (!shared::isLaterEpoch(*candidate, stored)) return KepsCapture::NotNewer;
  stored = shared::replaceElements(stored, *candidate);
  if (!shared::writeKepsStoreFile(storePath, *store)) return KepsCapture::WriteFailed;

  if (engine.broadcast.bus) engine.broadcast.bus->post("Helmsman", std::nullopt, kKepsUpdatedMessage, 0, 0, {});
  engine.log(kBlue, "Keps updated for this satellite.");
  return KepsCapture::Updated;
}

}  // namespace corvan::engine
