// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_text.h"

#include <corvan/shared/message_path.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvan::composer {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// On Linux fopen can open a directory for reading and fail later, at the first read, so
// directories are turned away here. An empty signature setting ends up this way: joined to the
// Corvan directory it names the directory itself, and the caller sees a null File as for a missing
// file.
File openFile(const std::filesystem::path& p, const char* mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return nullptr;
  return File(std::fopen(p.c_str(), mode));
}

// The file in pieces as fgets hands them out with a buffer of size+1.
std::vector<std::string> pieces(std::FILE* f, std::size_t size) {
  std::vector<std::string> out;
  std::string piece;
  int c;
  // The int keeps EOF apart from a byte of value 255.
  while ((c = std::fgetc(f)) != EOF) {
    piece.push_back(static_cast<char>(c));
    // A piece ends after a line end or at size characters. With size 99, a line of 150 characters
    // gives pieces of 99 and 51, the second followed by its line end.
    if (c == '\n' || piece.size() == size) {
      out.push_back(std::move(piece));
      piece.clear();
    }
  }
  // A last line without a line end is kept. No empty piece is handed out, which quotedOriginal
  // needs for its back() call.
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string messageHead(std::string_view to, std::string_view from, std::time_t now) {
  std::tm tm{};
  gmtime_r(&now, &tm);
  char when[60];
  // The months come from the table because strftime would follow the locale. tm_year counts from
  // 1900, and with a four-digit year the text fits the buffer.
  std::snprintf(when, sizeof when, "Time: %02d%02d%02dUTC\nDate: %02d %s %04d\n-----------------\n", tm.tm_hour,
                tm.tm_min, tm.tm_sec, tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900);
  std::string s = "To  : ";
  s.append(to);
  s += "\nFrom: ";
  s.append(from);
  s += "\n";
  s += when;
  return s;
}

int dayOfYear(std::time_t now) {
  std::tm tm{};
  gmtime_r(&now, &tm);
  return tm.tm_yday;
}

std::vector<std::string> recipients(std::string_view to) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < to.size()) {
    while (i < to.size() && to[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < to.size() && to[i] != ' ') ++i;
    // Trailing blanks leave start at the end of the text, and nothing is added for them. Other
    // characters, a tab included, stay part of a callsign.
    if (i > start) out.emplace_back(to.substr(start, i - start));
  }
  return out;
}

std::optional<std::string> nameFromLine(std::string_view line, std::string_view callsign) {
  if (line.size() < callsign.size()) return std::nullopt;
  for (std::size_t i = 0; i < callsign.size(); ++i) {
    // toupper is defined for unsigned char values and EOF, so bytes above 127 need the cast.
    if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(callsign[i])))
      return std::nullopt;
  }
  std::size_t at = line.find_first_of(" !");
  // The line belongs but has no separator: an empty name, which lookUpName treats as found, unlike
  // nullopt.
  if (at == std::string_view::npos) return std::string();
  while (at < line.size() && (line[at] == ' ' || line[at] == '!')) ++at;
  std::size_t end = line.find_first_of("!\t\n\r", at);
  std::string name(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
  // Cut first, trimmed after, so that a blank left at the 20th place goes too.
  if (name.size() > 20) name.resize(20);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::optional<std::string> lookUpName(const std::filesystem::path& userList, std::string_view callsign) {
  File f = openFile(userList, "r");
  if (!f) return std::nullopt;
  for (const std::string& line : pieces(f.get(), 99)) {
    // A belonging line with an empty name also ends the search, so greetingLine does not ask the
    // operator for it.
    if (auto name = nameFromLine(line, callsign)) return name;
  }
  return std::nullopt;
}

bool appendToUserList(const std::filesystem::path& userList, std::string_view callsign, std::string_view name) {
  File f = openFile(userList, "a");
  if (!f) return false;
  std::string line = std::string(callsign) + " " + std::string(name) + "\n";
  return std::fputs(line.c_str(), f.get()) >= 0;
}

std::string greetingLine(std::string_view greeting, std::string_view to, const std::filesystem::path& userList,
                         const NameAsker& ask) {
  std::string line(greeting);
  // Tested once for the whole greeting. While this is false the operator is asked for each
  // recipient, even after a name has been appended.
  const bool listReadable = bool(openFile(userList, "r"));
  for (const std::string& call : recipients(to)) {
    std::optional<std::string> name;
    if (listReadable) name = lookUpName(userList, call);
    if (!name) {
      const std::string needed = call.substr(0, 20);
      // An empty NameAsker counts as Cancel.
      if (auto given = ask ? ask(needed) : std::nullopt) {
        std::string n = given->substr(0, 19);
        appendToUserList(userList, needed, n);
        name = n;
      }
    }
    // Greeting "Hello" with the names Ann and Bob gives "Hello Ann, Bob,". An empty name adds
    // nothing.
    if (name && !name->empty()) line += " " + *name + ",";
  }
  return line;
}

std::optional<std::string> quotedOriginal(const std::filesystem::path& original) {
  // The text goes out to the satellite: only a received message, never one
  // of the station's own files (its settings, its queue, its state).
  if (!shared::isFiledName(original.filename().string(), 0)) return std::nullopt;
  File f = openFile(original, "r");
  if (!f) return std::nullopt;
  std::string out = "\n";
  for (const std::string& piece : pieces(f.get(), 119)) {
    out += ">" + piece;
    // A line of 150 characters becomes two quoted lines, of 119 and 31 characters, each behind its
    // own '>'.
    if (piece.back() != '\n') out += "\n";
  }
  return out;
}

std::optional<std::string> signatureBlock(const std::filesystem::path& signature) {
  File f = openFile(signature, "r");
  if (!f) return std::nullopt;
  std::string out = "\n\n";
  // The pieces are joined again unchanged, so their size does not show in the result.
  for (const std::string& piece : pieces(f.get(), 79)) out += piece;
  return out;
}

}  // namespace corvan::composer
