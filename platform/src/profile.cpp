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

#include "text_util.h"

namespace corvan::platform {
namespace fs = std::filesystem;
using detail::equalsNoCase;
using detail::trimBlanks;

namespace {

// A profile larger than this is not a settings file; it reads as empty rather
// than filling memory.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

struct Text {
  std::vector<std::string> lines;  // without line ends
  bool crlf = false;               // the file's line end, kept on writing
  bool finalNewline = true;
  bool exists = false;
};

bool readAll(int fd, std::string& out) {
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > kMaxProfileBytes) return false;
  }
}

Text load(const fs::path& file) {
  Text t;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return t;
  std::string data;
  bool ok = readAll(fd, data);
  ::close(fd);
  if (!ok) return t;
  t.exists = true;
  std::size_t pos = 0;
  bool first = true;
  while (pos < data.size()) {
    std::size_t nl = data.find('\n', pos);
    std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      if (first) t.crlf = true;
    }
    first = false;
    t.lines.push_back(std::move(line));
    if (nl == std::string::npos) {
      t.finalNewline = false;
      break;
    }
    pos = nl + 1;
  }
  return t;
}

// "[name]" -> name; nullopt for a line that opens no section.
std::optional<std::string_view> sectionName(std::string_view line) {
  std::string_view s = trimBlanks(line);
  if (s.empty() || s.front() != '[') return std::nullopt;
  s.remove_prefix(1);
  std::size_t close = s.find(']');
  if (close != std::string_view::npos) s = s.substr(0, close);
  return trimBlanks(s);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
  std::string_view s = trimBlanks(line);
  if (s.empty() || s.front() == ';' || s.front() == '[') return std::nullopt;
  std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  KeyLine k{trimBlanks(s.substr(0, eq)), trimBlanks(s.substr(eq + 1))};
  if (k.key.empty()) return std::nullopt;
  return k;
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

std::optional<std::string> rawValue(const fs::path& file, std::string_view section,
                                    std::string_view key) {
  Text t = load(file);
  auto r = findSection(t, section);
  if (!r) return std::nullopt;
  auto i = findKey(t, *r, key);
  if (!i) return std::nullopt;
  return std::string(keyLine(t.lines[*i])->value);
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

// Writes the text to a temporary file beside the target, syncs it and renames
// it over the target, so a reader sees the old file or the new one, never a
// torn one.
bool store(const fs::path& target, const Text& t) {
  std::string data;
  const char* eol = t.crlf ? "\r\n" : "\n";
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    data += t.lines[i];
    if (i + 1 < t.lines.size() || t.finalNewline) data += eol;
  }
  fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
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
  explicit WriteLock(const fs::path& target) {
    fs::path dir = target.parent_path();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    fs::path lock = (dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".lock");
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

int Profile::getInt(std::string_view section, std::string_view key, int def) const {
  auto v = rawValue(m_file, section, key);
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
  auto v = rawValue(m_file, section, key);
  std::string out;
  if (!v) {
    out = std::string(def);
  } else {
    std::string_view s = *v;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    out = std::string(s);
  }
  if (out.size() > maxChars) out.resize(maxChars);
  return out;
}

bool Profile::hasKey(std::string_view section, std::string_view key) const {
  return rawValue(m_file, section, key).has_value();
}

std::vector<std::string> Profile::keys(std::string_view section) const {
  std::vector<std::string> out;
  Text t = load(m_file);
  auto r = findSection(t, section);
  if (!r) return out;
  for (std::size_t i = r->begin; i < r->end; ++i) {
    if (auto k = keyLine(t.lines[i])) out.emplace_back(k->key);
  }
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
  Text t = load(target);
  auto r = findSection(t, section);
  std::string line = std::string(key) + "=" + (value ? std::string(*value) : std::string());
  if (!r) {
    if (!value) return true;  // nothing to delete
    if (!t.lines.empty() && !trimBlanks(t.lines.back()).empty()) t.lines.emplace_back();
    t.lines.push_back("[" + std::string(section) + "]");
    t.lines.push_back(std::move(line));
    t.finalNewline = true;
    return store(target, t);
  }
  auto i = findKey(t, *r, key);
  if (i) {
    if (value) {
      // Keep the key as the file spells it.
      std::string existing(keyLine(t.lines[*i])->key);
      t.lines[*i] = existing + "=" + std::string(*value);
    } else {
      t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    return store(target, t);
  }
  if (!value) return true;
  // New keys go after the section's last non-blank line, so the blank line
  // that separates it from the next section stays where it is.
  std::size_t at = r->end;
  while (at > r->begin && trimBlanks(t.lines[at - 1]).empty()) --at;
  if (at == t.lines.size()) t.finalNewline = true;
  t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  return store(target, t);
}

bool Profile::writeInt(std::string_view section, std::string_view key, int value) {
  std::string text = std::to_string(value);
  return writeString(section, key, std::string_view(text));
}

Profile corvanIni() { return Profile(configFile("CORVAN.INI")); }

Profile winIni() { return Profile(configFile("WIN.INI")); }

}  // namespace corvan::platform
