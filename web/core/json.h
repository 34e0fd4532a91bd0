// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON the pages read. Every text may come from the air: it is decoded
// as the message display decodes it (UTF-8 when valid, else one character
// per byte) and written with '<', '>', '&' and the line separators escaped,
// so that no text can end a string, a script or a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::web {

// The text as a quoted JSON string.
std::string jsonString(std::string_view bytes);

// The text with '&', '<', '>', '"' and '\'' as entities, for SVG and HTML.
std::string htmlEscape(std::string_view bytes);

// A JSON document written in order. Commas are placed by the writer; keys and
// texts go through jsonString.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& text(std::string_view value);
  JsonWriter& maybe(const std::optional<std::string>& value);  // null when absent
  JsonWriter& number(std::int64_t value);
  JsonWriter& real(double value, int decimals = 1);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // A value already written as JSON.
  JsonWriter& raw(std::string_view json);

  const std::string& str() const { return m_out; }
  std::string take() { return std::move(m_out); }

 private:
  void separate();
  std::string m_out;
  std::vector<bool> m_first;  // per open container: no element written yet
  bool m_afterKey = false;
};

}  // namespace corvan::web
