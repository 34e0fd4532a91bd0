// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/config.h"

#include <corvan/platform/paths.h>

#include <algorithm>

namespace corvan::display {

// Maps profile keys to plain settings structs and back, with a default for a key that is absent.
// The read and write functions of a pair must agree on key names and length limits. Margins stay
// text until marginMillimetres converts them for the layout, and satelliteDirectory searches the
// numbered satellite sections instead of [Lectern].
TextFont readTextFont(const platform::Profile& ini) {
  TextFont f;
  f.size = ini.getInt(kSection, "Font Size", 12);
  f.type = ini.getInt(kSection, "Font Type", 400);
  f.pitch = ini.getInt(kSection, "Font Pitch", 1);
  f.name = ini.getString(kSection, "Font Name", "Terminal", 31);
  return f;
}

// The chain stops at the first write that fails, so the keys after it keep their old values.
bool writeTextFont(platform::Profile& ini, const TextFont& font) {
  return ini.writeInt(kSection, "Font Size", font.size) && ini.writeInt(kSection, "Font Type", font.type) &&
         ini.writeInt(kSection, "Font Pitch", font.pitch) &&
         ini.writeString(kSection, "Font Name", font.name.substr(0, 31));
}

// Only the exact value 1 turns the header on; a missing key counts as 1, while 0 or 2 turns it
// off.
bool saveHeader(const platform::Profile& ini) { return ini.getInt(kSection, "Header", 1) == 1; }

PrintSettings readPrintSettings(const platform::Profile& ini) {
  PrintSettings s;
  s.left = ini.getString(kSection, "Left Margin", "0.0", 4);
  s.right = ini.getString(kSection, "Right Margin", "0.0", 4);
  s.top = ini.getString(kSection, "Top Margin", "0.0", 4);
  s.bottom = ini.getString(kSection, "Bottom Margin", "0.0", 4);
  s.headers = ini.getInt(kSection, "Headers", print_choice::kHeaderFirst);
  s.pageNumbers = ini.getInt(kSection, "Page Numbers", print_choice::kPageBottom);
  return s;
}

bool writePrintSettings(platform::Profile& ini, const PrintSettings& s) {
  return ini.writeString(kSection, "Left Margin", s.left.substr(0, 4)) &&
         ini.writeString(kSection, "Right Margin", s.right.substr(0, 4)) &&
         ini.writeString(kSection, "Top Margin", s.top.substr(0, 4)) &&
         ini.writeString(kSection, "Bottom Margin", s.bottom.substr(0, 4)) &&
         ini.writeInt(kSection, "Headers", s.headers) && ini.writeInt(kSection, "Page Numbers", s.pageNumbers);
}

// For example "2.54" gives 2, then 20, then 25 with the first decimal; ".5" gives 5, and "1,5"
// gives 10 because reading stops at the comma. Empty or non-numeric text gives 0.
int marginMillimetres(const std::string& centimetres) {
  // Read digit by digit (as atof reads the leading number, but free of the
  // locale's decimal sign): whole centimetres and the first decimal give the
  // millimetres; further decimals are cut off.
  std::size_t i = 0;
  const std::string& t = centimetres;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  long mm = 0;
  // The cap is applied at every digit, so a long run of digits cannot overflow the number.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) mm = std::min(mm * 10 + (t[i] - '0'), 100000L);
  mm *= 10;
  if (i < t.size() && t[i] == '.' && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') mm += t[i + 1] - '0';
  if (negative) return 0;
  return static_cast<int>(std::min(mm, 100000L));
}

}  // namespace corvan::display

namespace corvan::display {

// The first matching section wins. An empty satellite name returns at once, since it would
// otherwise match a section that has no Name. Only the letters a to z are folded, independent of
// the locale.
std::string satelliteDirectory(const platform::Profile& ini, const std::string& satellite) {
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  if (satellite.empty()) return {};
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string section = "Satellite " + std::to_string(n);
    if (upper(ini.getString(section, "Name", "", 11)) == upper(satellite))
      return ini.getString(section, "Satellite Directory", ".", platform::kMaxPathChars);
  }
  return {};
}

}  // namespace corvan::display
