// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/updater/verbose_keps.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvan::updater {

namespace {

using shared::KepsRecord;

enum class Field {
  Satellite,
  CatalogNumber,
  ElementSet,
  EpochRev,
  EpochTime,
  DecayRate,
  Inclination,
  RaOfNode,
  Eccentricity,
  ArgOfPerigee,
  MeanAnomaly,
  MeanMotion,
  Checksum,
};

struct Label {
  std::string_view text;
  Field field;
};

constexpr Label kLabels[] = {
    {"Satellite:", Field::Satellite},       {"Catalog number:", Field::CatalogNumber},
    {"Element set:", Field::ElementSet},    {"Epoch rev:", Field::EpochRev},
    {"Epoch time:", Field::EpochTime},      {"Decay rate:", Field::DecayRate},
    {"Inclination:", Field::Inclination},   {"RA of node:", Field::RaOfNode},
    {"Eccentricity:", Field::Eccentricity}, {"Arg of perigee:", Field::ArgOfPerigee},
    {"Mean anomaly:", Field::MeanAnomaly},  {"Mean motion:", Field::MeanMotion},
    {"Checksum:", Field::Checksum},
};

const Label* findLabel(std::string_view piece) {
  for (const Label& label : kLabels)
    if (piece.starts_with(label.text)) return &label;
  return nullptr;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

// As scanf's integer conversions: leading blanks, an optional sign, then at
// least one digit; reading stops at the first other character ("123 rev").
// nullopt when there is no digit or the value leaves the 64-bit range.
std::optional<std::int64_t> scanInteger(std::string_view s) {
  s = skipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || ptr == s.data()) return std::nullopt;
  return negative ? -value : value;
}

// As scanf's "%lf" on decimal text: leading blanks, an optional sign, digits
// with an optional point and exponent; stops at trailing units ("98.6 deg").
// Infinities, NaNs, hexadecimal forms and values out of range are refused.
std::optional<double> scanReal(std::string_view s) {
  s = skipBlanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const bool digitFirst = !s.empty() && s.front() >= '0' && s.front() <= '9';
  const bool pointFirst = s.size() >= 2 && s[0] == '.' && s[1] >= '0' && s[1] <= '9';
  if (!digitFirst && !pointFirst) return std::nullopt;
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec != std::errc{} || ptr == s.data() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

bool fitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Reads the value after a label into the block. A value that cannot be
// converted leaves the field as it is; true when the field was set.
bool readField(KepsRecord& k, Field field, std::string_view value) {
  switch (field) {
    case Field::CatalogNumber:
      // The store keeps 16 bits; a number that does not fit is not a catalog
      // number this store can hold (and must not wrap onto another's).
      if (auto v = scanInteger(value); v && *v >= 0 && *v <= 0xFFFF) {
        k.catalogNumber = static_cast<std::uint16_t>(*v);
        return true;
      }
      return false;
    case Field::ElementSet:
      // Only the low 16 bits are kept; the high half of the field stays 0.
      if (auto v = scanInteger(value); v && fitsInt32(*v)) {
        k.elementSet = static_cast<std::int32_t>(*v & 0xFFFF);
        return true;
      }
      return false;
    case Field::EpochRev:
      if (auto v = scanInteger(value); v && fitsInt32(*v)) {
        k.epochRev = static_cast<std::int32_t>(*v);
        return true;
      }
      return false;
    case Field::EpochTime:
      // YYDDD.DDDDDDDD: the year goes into its own field, the day stays.
      if (auto e = scanReal(value)) {
        const double year = std::trunc(*e / 1000.0);
        if (year >= std::numeric_limits<std::int16_t>::min() && year <= std::numeric_limits<std::int16_t>::max()) {
          k.epochYear = static_cast<std::int16_t>(year);
          k.epochDay = *e - 1000.0 * year;
          return true;
        }
      }
      return false;
    case Field::DecayRate:
      if (auto v = scanReal(value)) {
        k.decayRate = *v;
        return true;
      }
      return false;
    case Field::Inclination:
      if (auto v = scanReal(value)) {
        k.inclination = *v;
        return true;
      }
      return false;
    case Field::RaOfNode:
      if (auto v = scanReal(value)) {
        k.raan = *v;
        return true;
      }
      return false;
    case Field::Eccentricity:
      if (auto v = scanReal(value)) {
        k.eccentricity = *v;
        return true;
      }
      return false;
    case Field::ArgOfPerigee:
      if (auto v = scanReal(value)) {
        k.argPerigee = *v;
        return true;
      }
      return false;
    case Field::MeanAnomaly:
      if (auto v = scanReal(value)) {
        k.meanAnomaly = *v;
        return true;
      }
      return false;
    case Field::MeanMotion:
      if (auto v = scanReal(value)) {
        k.meanMotion = *v;
        return true;
      }
      return false;
    case Field::Satellite:
    case Field::Checksum:
      break;
  }
  return false;
}

// The fields without which a set describes no orbit. Element set and epoch
// revolution are bookkeeping: a set without them is still whole.
constexpr std::uint32_t bit(Field f) { return 1u << static_cast<unsigned>(f); }
constexpr std::uint32_t kOrbitFields = bit(Field::CatalogNumber) | bit(Field::EpochTime) | bit(Field::DecayRate) |
                                       bit(Field::Inclination) | bit(Field::RaOfNode) | bit(Field::Eccentricity) |
                                       bit(Field::ArgOfPerigee) | bit(Field::MeanAnomaly) | bit(Field::MeanMotion);

}  // namespace

VerboseKepsParser::VerboseKepsParser(BlockHandler onBlock)
    : m_onBlock(std::move(onBlock)), m_block(shared::newKepsRecord()) {
  m_piece.reserve(kVerbosePieceChars);
}

void VerboseKepsParser::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (m_endOfFile) return;
    if (m_pendingCr) {
      m_pendingCr = false;
      if (c == '\n') {
        endPiece();
        continue;
      }
      addChar('\r');  // a CR on its own is text
    }
    if (c == '\x1A') {
      m_endOfFile = true;
      return;
    }
    if (c == '\r') {
      m_pendingCr = true;
    } else if (c == '\n') {
      endPiece();
    } else {
      addChar(c);
    }
  }
}

void VerboseKepsParser::finish() {
  if (m_pendingCr && !m_endOfFile) addChar('\r');
  m_pendingCr = false;
  if (!m_piece.empty()) endPiece();
  endBlock();
}

void VerboseKepsParser::addChar(char c) {
  m_piece.push_back(c);
  // One piece holds 99 characters and its line end; a piece that is full
  // without one is handed over as it stands, the rest of the line follows.
  if (m_piece.size() == kVerbosePieceChars) endPiece();
}

void VerboseKepsParser::endPiece() {
  std::string_view piece(m_piece);
  piece = piece.substr(0, piece.find('\0'));
  handlePiece(piece);
  m_piece.clear();
}

void VerboseKepsParser::handlePiece(std::string_view piece) {
  const Label* label = findLabel(piece);
  if (label && label->field == Field::Satellite) {
    endBlock();
    m_inBlock = true;
    m_block = shared::newKepsRecord();
    m_fieldsRead = 0;
    // The name follows the label and one more character (normally a blank).
    const std::size_t start = label->text.size() + 1;
    m_block.setName(start < piece.size() ? piece.substr(start) : std::string_view{});
    return;
  }
  if (!m_inBlock) return;
  if (!label) {
    endBlock();
    return;
  }
  if (readField(m_block, label->field, piece.substr(label->text.size())))
    m_fieldsRead |= bit(label->field);
}

void VerboseKepsParser::endBlock() {
  if (!m_inBlock) return;
  m_inBlock = false;
  if (m_onBlock) m_onBlock(m_block, (m_fieldsRead & kOrbitFields) == kOrbitFields);
}

std::vector<shared::KepsRecord> parseVerboseKeps(std::string_view text) {
  std::vector<shared::KepsRecord> blocks;
  VerboseKepsParser parser([&](const shared::KepsRecord& k, bool) { blocks.push_back(k); });
  parser.feed(text);
  parser.finish();
  return blocks;
}

}  // namespace corvan::updater
