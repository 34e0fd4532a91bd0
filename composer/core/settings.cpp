// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <corvan/platform/paths.h>

namespace corvan::composer {

std::uint32_t parseThreshold(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // A plus sign is accepted; a minus sign is not a digit and gives 0.
  if (i < text.size() && text[i] == '+') ++i;
  std::uint32_t v = 0;
  // Stops at the first other character, so "1000 bytes" gives 1000. Unsigned arithmetic wraps:
  // 4294967296 gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10u + static_cast<unsigned>(text[i] - '0');
  return v;
}

QuillSettings QuillSettings::read(const platform::Profile& ini) {
  QuillSettings s;
  s.editor = ini.getString("Quill", "Editor", "NOTEPAD", 99);
  s.signature = ini.getString("Quill", "Signature", "", 12);
  s.greeting = ini.getString("Quill", "Greeting", "Hello", 29);
  s.compressionThreshold = parseThreshold(ini.getString("Quill", "Compression Threshold", "1000", 11));
  s.compressionType = ini.getInt("Quill", "Compression Type", kPkzip);
  s.expiryDays = ini.getInt("Quill", "Message Expiry Days", 4);
  // Removal needs exactly 1, while the two flags below accept any nonzero value.
  s.removeSource = ini.getInt("Quill", "Remove Source", 0) == 1;
  s.copyOriginal = ini.getInt("Quill", "Copy Original", 0) != 0;
  s.exeDebug = ini.getInt("Quill", "EXE Debug", 0) != 0;
  s.sourceSaveDirectory = ini.getString("Quill", "Source Save Directory", ".", platform::kMaxPathChars);
  s.callsign = ini.getString("Station", "Callsign", "", 6);
  s.corvanDirectory = ini.getString("General", "Corvan Directory", ".", platform::kMaxPathChars);
  s.satellites = ini.getInt("General", "Satellites", 0);
  s.prgExtension = ini.getInt("General", "DOS Filetype", 1) == 2 ? "EXE" : "PIF";
  return s;
}

std::string satelliteSection(int n) { return "Satellite " + std::to_string(n); }

std::vector<std::string> satelliteNames(const platform::Profile& ini) {
  std::vector<std::string> names;
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    std::string name = ini.getString(satelliteSection(n), "Name", "", 17);
    if (name.empty()) break;
    names.push_back(name);
  }
  return names;
}

int GetSatellite(const platform::Profile& ini, const std::string& name) {
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    std::string stored = ini.getString(satelliteSection(n), "Name", "", 8);
    // An empty name would be a prefix of every name and match at once, so the scan has to stop
    // here.
    if (stored.empty()) break;
    // The stored name is cut to 8 characters while the box shows up to 17, so equality would fail
    // for longer names.
    if (name.compare(0, stored.size(), stored) == 0) return n;
  }
  return -1;
}

int takeMessageNumber(platform::Profile& ini) {
  int number = ini.getInt("Quill", "Last Number", 0) + 1;
  // 99 is followed by 0, which keeps the number within two digits in file names.
  if (number >= 100 || number < 0) number = 0;
  ini.writeInt("Quill", "Last Number", number);
  return number;
}

std::filesystem::path storedDirectory(const std::string& stored, const std::filesystem::path& base) {
  std::filesystem::path p = platform::fromStoredPath(stored);
  // An empty setting means the base folder itself.
  if (p.empty()) p = ".";
  if (p.is_relative()) p = base / p;
  // Works on the text alone, so the folder need not exist: "../sat" from /home/op/corvan gives
  // /home/op/sat.
  return p.lexically_normal();
}

std::string fileNamePart(const std::string& callsign) {
  std::string s = callsign;
  // N0CALL/P becomes N0CALL_P, a single file name instead of a folder and a file.
  for (char& c : s)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
  if (s == "." || s == "..") s.assign(s.size(), '_');
  return s;
}

}  // namespace corvan::composer
