// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/describe.h>

#include <cstdio>

#include <corvan/shared/pfh.h>

namespace corvan::satsim {

namespace {

// Turns PACSAT data into text, one line for each header found. describePfhData handles both a
// single complete file, whose checksums it verifies, and a run of headers placed end to end. The
// helpers choose a name, strip padding and make the text fit to print.
std::string trimmed(const std::optional<std::string>& s) {
  std::string t = s.value_or("");
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  return t;
}

// Control codes and bytes above 0x7E become dots, so header text cannot disturb a terminal.
std::string printable(std::string s, std::size_t width) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '.';
  if (s.size() > width) s.resize(width);
  return s;
}

std::string line(const shared::PfhFields& f, const char* note) {
  std::string name = trimmed(f.userFileName);
  if (name.empty()) {
    name = trimmed(f.fileName);
    const std::string ext = trimmed(f.fileExt);
    if (!ext.empty()) name += "." + ext;
  }
  char buf[256];
  std::snprintf(buf, sizeof buf, "%8X  %-12s %7lu bytes  %s -> %s  %s%s", f.fileNumber.value_or(0),
                printable(name, 12).c_str(), static_cast<unsigned long>(f.fileSize.value_or(0)),
                printable(trimmed(f.source), 10).c_str(), printable(trimmed(f.destination), 10).c_str(),
                printable(trimmed(f.title), 40).c_str(), note);
  return buf;
}

}  // namespace

std::vector<std::string> describePfhData(std::span<const std::uint8_t> data) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < data.size()) {
    const auto rest = data.subspan(pos);
    auto fields = shared::readPfhFields(rest);
    if (!fields) break;
    const std::size_t bodyAt = fields->bodyOffset.value_or(fields->headerEnd);
    // A first header whose stated size equals the length of the data marks a complete file;
    // anything else is walked as a list of headers.
    const bool wholeFile = pos == 0 && fields->fileSize && *fields->fileSize == data.size() && bodyAt <= data.size();
    if (wholeFile) {
      const auto check = shared::checkPfhFile(data);
      // A checksum the header does not carry counts as passed.
      const bool ok = (!check.hasHeaderChecksum || check.headerChecksumOk) &&
                      (!check.hasBodyChecksum || check.bodyChecksumOk);
      out.push_back(line(*fields, ok ? "" : "  [checksum wrong]"));
      return out;
    }
    out.push_back(line(*fields, ""));
    // The step is the header alone, so the next header must follow directly. Data that does not
    // parse ends the list and keeps the lines found so far.
    pos += fields->headerEnd;
  }
  return out;
}

}  // namespace corvan::satsim
