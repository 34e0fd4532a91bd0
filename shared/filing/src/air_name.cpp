// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/air_name.h>

#include <array>
#include <cstdio>
#include <optional>

namespace corvan::shared {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Names the suite's files begin with: the engine's state and logs, the
// browser's equations, the configuration and the keps store.
constexpr std::array<std::string_view, 3> kOwnPrefixes{"TAVO", "CABINET", "CORVAN"};

// Programs and wrappers the suite starts, and its other fixed names; a file
// whose name before its first '.' is one of these is the suite's
// ("PKZIP", "PKZIP.PIF", "lha.exe").
constexpr std::array<std::string_view, 18> kOwnStems{
    "LECTERN", "QUILL",  "ORRERY",    "POSTIE", "POSTED", "HELMSMAN", "KESTREL", "LIBKESTREL", "GAZER",
    "TINKER",  "SKYBUS", "LIBSKYBUS", "SATSIM", "PKZIP",  "LHA",      "NOTEPAD", "USERLIST",   "WIN"};

// Kinds of the suite's files, by extension: upload queue, downloads and hole
// lists, directory store, request table, equations, keps, settings, logs,
// the TNC script, and the message files the mail processor makes (.MSG in
// the message folders, .IN in the BBS folder). "DL" stands for DL*.
constexpr std::array<std::string_view, 20> kOwnKinds{"OUT", "PUL", "UL",  "ULX", "ACT", "HOL", "DL",
                                                     "PFH", "INF", "DHL", "EQN", "KEP", "INI", "LOG",
                                                     "KSS", "TLM", "TNC", "MSG", "IN",  "HLP"};

bool isOwnKind(std::string_view upperExt) {
  if (startsWith(upperExt, "DL")) return true;
  for (std::string_view k : kOwnKinds)
    if (upperExt == k) return true;
  return false;
}

// A name "%lX" or "%lX.*": 1 to 8 hexadecimal digits before the first '.'.
std::optional<std::uint32_t> numberStem(std::string_view upperName) {
  const std::string_view stem = upperName.substr(0, upperName.find('.'));
  if (stem.empty() || stem.size() > 8) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : stem) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    n = n * 16 + static_cast<std::uint32_t>(d);
  }
  return n;
}

bool isPlainComponent(std::string_view name) {
  if (name.front() == '.' || name.front() == '-') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // '\' is a folder separator in stored paths, and '~' cannot travel in
    // the programs' key~value command lines.
    if (c == '/' || c == '\\' || c == '~' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool isPlainExtension(std::string_view ext) {
  if (ext.empty() || ext.size() > 8) return false;
  for (const char c : ext)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

std::string hexNumber(std::uint32_t fileNumber) {
  char b[12];
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(fileNumber));
  return b;
}

bool isSuiteName(std::string_view name) {
  const std::string u = upperText(name);
  for (std::string_view p : kOwnPrefixes)
    if (startsWith(u, p)) return true;
  const std::string_view stem = std::string_view(u).substr(0, u.find('.'));
  for (std::string_view s : kOwnStems)
    if (stem == s) return true;
  // Every extension counts, not only the last: "X.OUT.GIF" is not filed
  // where an upload queue might read it.
  for (std::size_t dot = u.find('.'); dot != std::string::npos; dot = u.find('.', dot + 1)) {
    const std::size_t next = u.find('.', dot + 1);
    const std::string_view ext = std::string_view(u).substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    if (isOwnKind(ext)) return true;
  }
  return false;
}

AirNameVerdict checkAirName(std::string_view name, std::uint32_t fileNumber) {
  if (name.empty()) return AirNameVerdict::Empty;
  if (!isPlainComponent(name)) return AirNameVerdict::NotPlain;
  if (name.size() > kMaxAirNameChars) return AirNameVerdict::TooLong;
  if (isSuiteName(name)) return AirNameVerdict::SuiteName;
  // "%lX.*" names are those of a file number's own files; another number's
  // would pass for that file's.
  if (const auto n = numberStem(upperText(name)); n && *n != fileNumber) return AirNameVerdict::OtherNumber;
  return AirNameVerdict::Plain;
}

std::string derivedName(std::uint32_t fileNumber, std::string_view name) {
  std::string out = hexNumber(fileNumber);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return out;
  const std::string ext = upperText(name.substr(dot + 1));
  if (isPlainExtension(ext) && !isOwnKind(ext)) out += "." + ext;
  return out;
}

LandingName landingName(std::uint32_t fileNumber, std::string_view airName) {
  LandingName l;
  l.verdict = checkAirName(airName, fileNumber);
  l.name = l.verdict == AirNameVerdict::Plain ? std::string(airName) : derivedName(fileNumber, airName);
  return l;
}

std::string airNameReason(AirNameVerdict verdict, std::string_view name) {
  std::string shown;
  for (const char c : name.substr(0, kMaxAirNameChars)) {
    const auto u = static_cast<unsigned char>(c);
    shown += u < 0x20 || u == 0x7F ? '?' : c;
  }
  if (name.size() > kMaxAirNameChars) shown += "...";
  const std::string quoted = "the name \"" + shown + "\"";
  switch (verdict) {
    case AirNameVerdict::Plain: return {};
    case AirNameVerdict::Empty: return "the file has no name";
    case AirNameVerdict::NotPlain: return quoted + " is not a plain file name";
    case AirNameVerdict::TooLong: return quoted + " is longer than " + std::to_string(kMaxAirNameChars) + " characters";
    case AirNameVerdict::SuiteName: return quoted + " is one of the station's own";
    case AirNameVerdict::OtherNumber: return quoted + " is that of another file's number";
  }
  return {};
}

}  // namespace corvan::shared
