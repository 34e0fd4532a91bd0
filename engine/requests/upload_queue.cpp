#include "requests/upload_queue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace corvan::engine {

std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

std::string baseName(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

std::vector<QueuedFile> listQueued(std::string_view extension) {
  std::vector<QueuedFile> out;
  const std::string wanted = "." + upperCase(extension);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    if (upperCase(entry.path().extension().string()) != wanted) continue;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)});
  }
  std::sort(out.begin(), out.end(), [](const QueuedFile& a, const QueuedFile& b) { return a.name < b.name; });
  return out;
}

bool renameQueued(const std::string& name, const std::string& newName) {
  if (name == newName) return true;
  // link + unlink: never over a file of that name.
  if (::link(name.c_str(), newName.c_str()) != 0) return false;
  ::unlink(name.c_str());
  return true;
}

std::optional<std::string> renameWithExtension(const std::string& name, std::string_view extension) {
  const std::string base = baseName(name);
  for (int n = 0; n < 100; ++n) {
    const std::string candidate = (n == 0 ? base : base + "-" + std::to_string(n)) + std::string(extension);
    if (renameQueued(name, candidate)) return candidate;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace corvan::engine
