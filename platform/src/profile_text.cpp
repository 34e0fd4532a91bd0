// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace corvan::platform::detail {

// Loads a profile into one string and indexes its sections as views into it, so lookups copy no
// text. The read() and of() paths both end in index(), and section() and value() then search what
// it found. The views they return last as long as the ProfileText, so a caller keeps the
// shared_ptr while using them.
bool readSmallFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& data) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    data.append(buf, static_cast<std::size_t>(n));
    if (data.size() > maxBytes) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

std::shared_ptr<const ProfileText> ProfileText::read(const std::filesystem::path& file) {
  std::string bytes;
  // A failed read can leave the part read so far in bytes; clearing it makes the profile empty
  // instead of cut short.
  if (!readSmallFile(file, kMaxProfileBytes, bytes)) bytes.clear();
  return of(std::move(bytes));
}

std::shared_ptr<const ProfileText> ProfileText::of(std::string bytes) {
  auto text = std::make_shared<ProfileText>();
  text->data = std::move(bytes);
  text->index();  // the views point into data where it now lies
  return text;
}

void ProfileText::index() {
  const std::string_view all(data);
  LineCursor lines(all);
  std::size_t lineStart = 0;
  std::size_t bodyStart = 0;
  while (const auto line = lines.next()) {
    if (const auto name = sectionName(*line)) {
      // With "[a]\nx=1\n[b]\n" the second header starts at 8, so the body of a becomes the 4 bytes
      // from offset 4, "x=1\n".
      if (!sections.empty()) sections.back().body = all.substr(bodyStart, lineStart - bodyStart);
      bodyStart = lines.offset();
      // The body runs to the end of the text for now, which is right for the last section; a later
      // header shortens it.
      sections.push_back({*name, all.substr(bodyStart)});
    }
    lineStart = lines.offset();
  }
}

std::optional<std::string_view> ProfileText::section(std::string_view name) const {
  for (const Section& s : sections)
    if (equalsNoCase(s.name, name)) return s.body;
  return std::nullopt;
}

std::optional<std::string_view> ProfileText::value(std::string_view sectionName, std::string_view key) const {
  const auto body = section(sectionName);
  if (!body) return std::nullopt;
  LineCursor lines(*body);
  while (const auto line = lines.next()) {
    const auto k = keyLine(*line);
    if (k && equalsNoCase(k->key, key)) return k->value;
  }
  return std::nullopt;
}

}  // namespace corvan::platform::detail
