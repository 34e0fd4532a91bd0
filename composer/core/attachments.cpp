// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/attachments.h"

#include <cctype>

namespace corvan::composer {

namespace {
// Keeps the paths of the attached files in fixed slots, where an empty string marks a free one,
// and derives from them the file type and compression to propose. Slots do not move up when one is
// emptied, so both add and first search from the front. Stored paths keep their case; only the
// copies used for comparing are lowered.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

bool Attachments::add(std::string_view path) {
  for (std::string& s : m_slots) {
    if (!s.empty()) continue;
    s.assign(path);
    return true;
  }
  return false;
}

bool Attachments::removeEndingWith(std::string_view name) {
  for (std::string& s : m_slots) {
    // The whole name after the folder, so that removing a.txt leaves ba.txt.
    if (!s.empty() && lower(baseName(s)) == lower(name)) {
      s.clear();
      return true;
    }
  }
  return false;
}

int Attachments::count() const {
  int n = 0;
  for (const std::string& s : m_slots) n += s.empty() ? 0 : 1;
  return n;
}

std::optional<std::string> Attachments::first() const {
  for (const std::string& s : m_slots)
    if (!s.empty()) return s;
  return std::nullopt;
}

std::string baseName(std::string_view path) {
  // In /tmp/a.txt the last separator is at 4, so the name starts at 5. A path without one is
  // returned whole, and one that ends in a separator gives an empty name.
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

AttachProposal proposeAfterAttach(const Attachments& files, bool edited) {
  AttachProposal p;
  const int n = files.count();
  p.enableSend = n > 0 || edited;
  if (n == 1 && !edited) {
    struct Rule {
      const char* text;
      int type;
      bool compress;
    };
    static constexpr Rule kRules[] = {
        {".exe", kTypeExe, true},     {".com", kTypeCom, true},     {".gif", kTypeGif, false},
        {".pcx", kTypePcx, true},     {".jpg", kTypeJpg, false},    {".zip", kTypeBinary, false},
        {".lha", kTypeBinary, false}, {".arc", kTypeBinary, false},
    };
    // first() has a value here because n is 1.
    const std::string path = lower(*files.first());
    p.fileType = kTypeBinary;
    p.compress = true;
    for (const Rule& r : kRules) {
      if (path.find(r.text) != std::string::npos) {
        p.fileType = r.type;
        p.compress = r.compress;
        break;
      }
    }
    return p;
  }
  // Text beside a file, or two files, go as Binary whatever their extensions, so two .gif files
  // are proposed with compression on.
  p.fileType = n == 0 ? kTypeAscii : kTypeBinary;
  p.compress = true;
  return p;
}

}  // namespace corvan::composer
