// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/profile.h>

#include <corvan/platform/paths.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "profile_lines.h"
#include "profile_text.h"
#include "text_util.h"

namespace corvan::platform {
namespace fs = std::filesystem;
using detail::equalsNoCase;
using detail::keyLine;
using detail::sectionName;
using detail::trimBlanks;

namespace {

// The file line by line, for a write to edit. The lines are views of the
// file's bytes and of the lines the write makes, both kept here; a Text
// stays where it was made.
struct Text {
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // A new line for the text.
  std::string_view make(std::string line) { return made.emplace_back(std::move(line)); }

  std::string data;
  std::deque<std::string> made;
  std::vector<std::string_view> lines;  // without line ends
  bool crlf = false;                    // the file's line end, kept on writing
  bool finalNewline = true;
};

void load(const fs::path& file, Text& t) {
  // Too large for a settings file: taken as empty, as the reads take it.
  if (!detail::readSmallFile(file, detail::kMaxProfileBytes, t.data)) t.data.clear();
  const std::string_view data(t.data);
  detail::LineCursor lines(data);
  while (auto line = lines.next()) t.lines.push_back(*line);
  const std::size_t firstEnd = data.find('\n');
  t.crlf = firstEnd == std::string_view::npos ? !data.empty() && data.back() == '\r'
                                              : firstEnd > 0 && data[firstEnd - 1] == '\r';
  t.finalNewline = data.empty() || data.back() == '\n';
}

// Lines [begin, end) of the first section of that name; begin is the line
// after the header. nullopt when the section is missing.
struct Range {
  std::size_t header, begin, end;
};

std::optional<Range> findSection(const Text& t, std::string_view section) {
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    auto name = sectionName(t.lines[i]);
    if (!name || !equalsNoCase(*name, section)) continue;
    std::size_t j = i + 1;
    while (j < t.lines.size() && !sectionName(t.lines[j])) ++j;
    return Range{i, i + 1, j};
  }
  return std::nullopt;
}

std::optional<std::size_t> findKey(const Text& t, const Range& r, std::string_view key) {
  for (std::size_t i = r.begin; i < r.end; ++i) {
    auto k = keyLine(t.lines[i]);
    if (k && equalsNoCase(k->key, key)) return i;
  }
  return std::nullopt;
}

bool writeFully(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The text of the lines, each with the file's line end (the last one only
// when the file ended with one).
std::string render(const Text& t) {
  std::string data;
  const std::string_view eol = t.crlf ? "\r\n" : "\n";
  std::size_t size = 0;
  for (const std::string_view line : t.lines) size += line.size() + eol.size();
  data.reserve(size);
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    data += t.lines[i];
    if (i + 1 < t.lines.size() || t.finalNewline) data += eol;
  }
  return data;
}

// Writes the text to a temporary file beside the target, syncs it and renames
// it over the target, so a reader sees the old file or the new one, never a
// torn one. The folder is there: the write lock made it.
bool store(const fs::path& target, const std::string& data) {
  fs::path dir = target.parent_path();
  std::string tmpl = (dir.empty() ? fs::path(".") : dir).string() + "/." +
                     target.filename().string() + ".XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  struct stat st {};
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && writeFully(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  int dfd = ::open((dir.empty() ? fs::path(".") : dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Several programs write CORVAN.INI; a lock file beside it keeps one
// read-modify-write from undoing another's.
class WriteLock {
 public:
  // Makes the target's folder when it is missing.
  explicit WriteLock(const fs::path& target) {
    fs::path dir = target.parent_path();
    fs::path lock = (dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".lock");
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0 && errno == ENOENT && !dir.empty()) {
      std::error_code ec;
      fs::create_directories(dir, ec);
      m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (m_fd >= 0) {
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~WriteLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int m_fd = -1;
};

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

fs::path writeTarget(const fs::path& file) {
  // Write through a symlink to the file it names instead of replacing the link.
  std::error_code ec;
  if (fs::is_symlink(file, ec)) {
    fs::path real = fs::canonical(file, ec);
    if (!ec) return real;
  }
  return file;
}

}  // namespace

Profile::Profile(fs::path file) : m_file(std::move(file)) {}

Profile::Hold::Hold(const Profile& profile) : m_profile(profile) {
  std::lock_guard<std::mutex> g(m_profile.m_held.mutex);
  if (m_profile.m_held.count++ == 0) m_profile.m_held.text = detail::ProfileText::read(m_profile.m_file);
}

Profile::Hold::~Hold() {
  std::lock_guard<std::mutex> g(m_profile.m_held.mutex);
  if (--m_profile.m_held.count == 0) m_profile.m_held.text.reset();
}

std::shared_ptr<const detail::ProfileText> Profile::text() const {
  {
    std::lock_guard<std::mutex> g(m_held.mutex);
    if (m_held.text) return m_held.text;
  }
  return detail::ProfileText::read(m_file);
}

void Profile::wrote(std::string text) {
  std::lock_guard<std::mutex> g(m_held.mutex);
  if (m_held.count > 0) m_held.text = detail::ProfileText::of(std::move(text));
}

int Profile::getInt(std::string_view section, std::string_view key, int def) const {
  const auto t = text();
  auto v = t->value(section, key);
  if (!v) return def;
  std::string_view s = trimBlanks(*v);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return def;
  std::uint16_t acc = 0;  // 16-bit like the original: wraps silently
  while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
    acc = static_cast<std::uint16_t>(acc * 10u + static_cast<unsigned>(s.front() - '0'));
    s.remove_prefix(1);
  }
  if (negative) acc = static_cast<std::uint16_t>(0u - acc);
  return static_cast<std::int16_t>(acc);
}

std::string Profile::getString(std::string_view section, std::string_view key,
                               std::string_view def, std::size_t maxChars) const {
  const auto t = text();
  auto v = t->value(section, key);
  std::string_view s = def;
  if (v) {
    s = *v;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  }
  return std::string(s.substr(0, maxChars));
}

bool Profile::hasKey(std::string_view section, std::string_view key) const {
  return text()->value(section, key).has_value();
}

std::vector<std::string> Profile::keys(std::string_view section) const {
  std::vector<std::string> out;
  const auto t = text();
  if (const auto body = t->section(section))
    detail::forEachKeyLine(*body, [&](const detail::KeyLine& k) { out.emplace_back(k.key); });
  return out;
}

bool Profile::writeString(std::string_view section, std::string_view key,
                          std::optional<std::string_view> value) {
  // A line break in a name or value would plant extra lines (keys or sections)
  // in the file; such writes are refused.
  section = trimBlanks(section);
  key = trimBlanks(key);
  if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == ';' || key.front() == '[' || (value && hasLineBreak(*value))) {
    return false;
  }
  fs::path target = writeTarget(m_file);
  WriteLock lock(target);
  Text t;
  load(target, t);
  const auto commit = [&] {
    std::string data = render(t);
    if (!store(target, data)) return false;
    wrote(std::move(data));
    return true;
  };
  auto r = findSection(t, section);
  const std::string_view line = t.make(std::string(key) + "=" + (value ? std::string(*value) : std::string()));
  if (!r) {
    if (!value) return true;  // nothing to delete
    if (!t.lines.empty() && !trimBlanks(t.lines.back()).empty()) t.lines.emplace_back();
    t.lines.push_back(t.make("[" + std::string(section) + "]"));
    t.lines.push_back(line);
    t.finalNewline = true;
    return commit();
  }
  auto i = findKey(t, *r, key);
  if (i) {
    if (value) {
      // Keep the key as the file spells it.
      t.lines[*i] = t.make(std::string(keyLine(t.lines[*i])->key) + "=" + std::string(*value));
    } else {
      t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    return commit();
  }
  if (!value) return true;
  // New keys go after the section's last non-blank line, so the blank line
  // that separates it from the next section stays where it is.
  std::size_t at = r->end;
  while (at > r->begin && trimBlanks(t.lines[at - 1]).empty()) --at;
  if (at == t.lines.size()) t.finalNewline = true;
  t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  return commit();
}

bool Profile::writeInt(std::string_view section, std::string_view key, int value) {
  std::string text = std::to_string(value);
  return writeString(section, key, std::string_view(text));
}

Profile corvanIni() { return Profile(configFile("CORVAN.INI")); }

Profile winIni() { return Profile(configFile("WIN.INI")); }

}  // namespace corvan::platform
