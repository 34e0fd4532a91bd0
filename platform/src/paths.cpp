// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/paths.h>

#include <corvan/platform/profile.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <system_error>

#include "text_util.h"

namespace corvan::platform {
namespace fs = std::filesystem;

namespace {

std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path homeDir() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// mkdir -p where each folder we make gets the given mode (umask applies).
bool makeDirs(const fs::path& dir, mode_t mode) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (!makeDirs(dir.parent_path(), 0700)) return false;
  }
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return false;
  return true;
}

}  // namespace

fs::path configDir() {
  std::string v = envOrEmpty("CORVAN_HOME");
  if (!v.empty()) return v;
  v = envOrEmpty("XDG_CONFIG_HOME");
  if (!v.empty()) return fs::path(v) / "corvan";
  return homeDir() / ".config" / "corvan";
}

fs::path configFile(std::string_view name) { return resolveNoCase(configDir(), name); }

namespace {

std::string canonicalText(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? p : c).lexically_normal().string();
}

// "" for the default configuration, else "-" and its key.
std::string configSuffix() {
  const std::string home = envOrEmpty("CORVAN_HOME");
  if (home.empty()) return {};
  const std::string xdg = envOrEmpty("XDG_CONFIG_HOME");
  const fs::path standard = !xdg.empty() ? fs::path(xdg) / "corvan" : homeDir() / ".config" / "corvan";
  if (canonicalText(home) == canonicalText(standard)) return {};
  return "-" + configKey();
}

}  // namespace

std::string configKey() {
  // FNV-1a, 64 bits.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : canonicalText(configDir())) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* digits = "0123456789abcdef";
  std::string key(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) key[static_cast<std::size_t>(i)] = digits[h & 0xF];
  return key;
}

fs::path runtimeDir() {
  fs::path dir;
  std::string v = envOrEmpty("CORVAN_RUNTIME");
  if (!v.empty()) {
    dir = v;
  } else if (v = envOrEmpty("XDG_RUNTIME_DIR"); !v.empty()) {
    dir = fs::path(v) / ("corvan" + configSuffix());
  } else {
    dir = fs::path("/tmp") / ("corvan-" + std::to_string(getuid()) + configSuffix());
  }
  if (!makeDirs(dir, 0700)) return {};
  // The bus sockets and the shared blocks live here: the folder must be ours
  // (not a symlink planted by someone else) and closed to other users.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return {};
  return dir;
}

namespace {

// A name missing in exactly its own spelling is looked for in one of two
// ways. Reading the folder costs about a hundredth of a microsecond per byte
// of its listing (the folder's st_size, on ext4 and tmpfs alike); trying a
// name's case variants costs one lstat (0.6 to 2.5 us) for each of its 2^n
// spellings. A station's satellite folder grows to thousands of files, where
// the usual lookup (is there a .HOL for this file?) is a miss that the
// kernel answers from its cache of names: there the variants win. A new or
// small folder is read whole. Names with more than 8 letters always read it.
constexpr int kMaxTriedLetters = 8;
constexpr std::uintmax_t kListingBytesPerVariant = 64;

bool listingIsCheaper(const fs::path& dir, int letters) {
  if (letters > kMaxTriedLetters) return true;
  struct stat st {};
  if (::stat((dir.empty() ? fs::path(".") : dir).c_str(), &st) != 0) return false;
  return static_cast<std::uintmax_t>(st.st_size) <= (kListingBytesPerVariant << letters);
}

std::optional<fs::path> tryCaseVariants(const fs::path& dir, const std::string& name) {
  // The whole path is built once and its name's letters flipped in place:
  // a miss costs its lstat calls and nothing else.
  std::string full = ((dir.empty() ? fs::path(".") : dir) / name).string();
  const std::size_t at = full.size() - name.size();
  std::vector<std::size_t> letters;
  for (std::size_t i = at; i < full.size(); ++i)
    if (detail::isAsciiAlpha(full[i])) letters.push_back(i);
  for (std::uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
    for (std::size_t k = 0; k < letters.size(); ++k) {
      char& c = full[letters[k]];
      c = static_cast<char>((mask >> k) & 1 ? std::tolower(static_cast<unsigned char>(c))
                                            : std::toupper(static_cast<unsigned char>(c)));
    }
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0) return dir / full.substr(at);
  }
  return std::nullopt;
}

int letterCount(std::string_view name) {
  int n = 0;
  for (char c : name) n += detail::isAsciiAlpha(c) ? 1 : 0;
  return n;
}

}  // namespace

std::optional<fs::path> findNoCase(const fs::path& dir, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::error_code ec;
  fs::path exact = dir / fs::path(std::string(name));
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  if (!listingIsCheaper(dir, letterCount(name))) return tryCaseVariants(dir, std::string(name));
  DIR* folder = ::opendir((dir.empty() ? fs::path(".") : dir).c_str());
  if (!folder) return std::nullopt;
  std::optional<fs::path> found;
  while (const dirent* entry = ::readdir(folder)) {
    if (detail::equalsNoCase(entry->d_name, name)) {
      found = dir / entry->d_name;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

fs::path resolveNoCase(const fs::path& dir, std::string_view name) {
  if (auto found = findNoCase(dir, name)) return *found;
  return dir / fs::path(std::string(name));
}

fs::path fromStoredPath(std::string_view stored) {
  std::string s(stored);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  if (s.size() >= 2 && s[1] == ':' && detail::isAsciiAlpha(s[0])) {
    std::string letter(1, s[0]);
    std::string rest = s.substr(2);
    std::string mapped = corvanIni().getString("Drives", letter, "", 1023);
    if (mapped.empty()) return fs::path(rest.empty() ? "." : rest);  // "C:" alone: the current folder
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    if (rest.empty()) return fs::path(mapped);
    return fs::path(mapped) / rest;
  }
  return fs::path(s);
}

}  // namespace corvan::platform
