// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json.h"

#include <cmath>
#include <cstdio>

#include <corvan/shared/message_text.h>

namespace corvan::web {

// Turns text into JSON and into markup-ready text. Both escaping functions decode the bytes first
// and then escape by character, so they never act on undecoded input. JsonWriter appends
// everything to one string: each key and value first passes through separate(), which decides on a
// comma from a stack of flags, one per open container, and from the mark key() leaves. The writer
// does not check the order of calls, so the caller must pair begins with ends and follow each key
// with exactly one value.
std::string jsonString(std::string_view bytes) {
  const std::u32string text = shared::decodeMessageText({bytes.begin(), bytes.end()});
  std::string out = "\"";
  out.reserve(bytes.size() + 2);
  char esc[8];
  for (const char32_t c : text) {
    switch (c) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      default: break;
    }
    // Markup characters and the line separators never appear bare: the
    // document stays inert wherever it ends up.
    if (c < 0x20 || c == U'<' || c == U'>' || c == U'&' || c == 0x7F || c == 0x2028 || c == 0x2029) {
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      out += esc;
      continue;
    }
    const char32_t one[1] = {c};
    out += shared::utf8Text(std::u32string_view(one, 1));
  }
  out += '"';
  return out;
}

std::string htmlEscape(std::string_view bytes) {
  const std::string text = shared::utf8Text(shared::decodeMessageText({bytes.begin(), bytes.end()}));
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
        // negative, count as below 0x20 and turn into '?'.
        out += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? '?' : c;
    }
  }
  return out;
}

// For {"a":1,"b":2}, key a finds a true flag, clears it and writes no comma; the 1 only uses up
// m_afterKey; key b finds false and writes the comma.
void JsonWriter::separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_first.empty()) {
    if (!m_first.back()) m_out += ',';
    m_first.back() = false;
  }
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  m_out += '{';
  // Pushed after separate(), which has to settle the comma with the parent's flag and not with
  // this new one.
  m_first.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  m_out += '}';
  // The parent's flag was cleared when this container began, so a sibling that follows gets its
  // comma.
  if (!m_first.empty()) m_first.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  m_out += '[';
  m_first.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  m_out += ']';
  if (!m_first.empty()) m_first.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  m_out += jsonString(name);
  m_out += ':';
  m_afterKey = true;
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view value) {
  separate();
  m_out += jsonString(value);
  return *this;
}

JsonWriter& JsonWriter::maybe(const std::optional<std::string>& value) {
  return value ? text(std::string_view(*value)) : null();
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  separate();
  m_out += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::real(double value, int decimals) {
  separate();
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(value)) {
    m_out += "null";
    return *this;
  }
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, value);
  m_out += b;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  m_out += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  m_out += "null";
  return *this;
}

// Goes in unchecked and unescaped, so it must be one complete JSON value; only the comma before it
// is handled here.
JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  m_out += json;
  return *this;
}

}  // namespace corvan::web
