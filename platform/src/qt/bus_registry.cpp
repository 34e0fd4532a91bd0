// SPDX-License-Identifier: GPL-3.0-or-later
// The bus's registration files in the runtime folder.
//
// An endpoint listens on "ep-<time>-<pid>-<n>.sock" and describes itself in
// "ep-<time>-<pid>-<n>.id" (magic line, pid, then class and title, each as
// "<length>:<bytes>\n"). The id file is written after the socket listens and
// replaced atomically on a title change, so a reader sees the old title or
// the new one. The names sort in registration order, which makes "the first
// endpoint" of findWindow the oldest one, as the first window created is
// found first on Windows.
#include "bus_registry.h"

#include <corvan/platform/paths.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "../unix_socket.h"

namespace corvan::platform::detail {
namespace fs = std::filesystem;

namespace {

// readId compares the whole first line with this text and refuses the file when they differ.
constexpr char kIdMagic[] = "CORVAN-BUS 1";
constexpr std::size_t kMaxIdFile = 8192;

// Goes into each name, so two endpoints this process creates at the same clock reading still get
// different names.
std::atomic<std::uint32_t> g_nextEndpoint{1};

// Writes to a sibling ".tmp" file and renames it over the target, so a reader opens either the old
// content or the new. On failure the temporary file is removed and the old target stays.
// liveEndpoints passes over the temporary file because its extension is not ".id".
bool writeFileAtomic(const fs::path& target, const std::string& data) {
  std::string tmp = target.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure, so a cut-off file is not renamed into place.
  bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  // close stands on the left of the && so that the descriptor is released even after a failed
  // write.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Lengths count bytes, so a title may itself hold colons or newlines: class "Main" and title "A:b"
// give "4:Main\n3:A:b\n" after the pid line.
std::string encodeId(const std::string& cls, const std::string& title) {
  std::string s = std::string(kIdMagic) + "\n" + std::to_string(::getpid()) + "\n";
  s += std::to_string(cls.size()) + ":" + cls + "\n";
  s += std::to_string(title.size()) + ":" + title + "\n";
  return s;
}

// Reads "<length>:<bytes>\n" at pos.
bool takeCounted(const std::string& s, std::size_t& pos, std::string& out) {
  std::size_t colon = s.find(':', pos);
  // At most six digits are accepted, which keeps n far from overflowing in the loop below.
  if (colon == std::string::npos || colon == pos || colon - pos > 6) return false;
  std::size_t n = 0;
  for (std::size_t i = pos; i < colon; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  // The length is compared with what remains before it is used as an index. For "4:Main\n" at pos
  // 0 the colon is at 1, n is 4, the newline is expected at index 6 and pos moves on to 7.
  if (n > s.size() - colon - 1 || colon + 1 + n >= s.size() || s[colon + 1 + n] != '\n') return false;
  out = s.substr(colon + 1, n);
  pos = colon + 2 + n;
  return true;
}

// A symbolic link in place of the file is refused by O_NOFOLLOW. Any file that does not parse
// gives nullopt, which liveEndpoints skips without deleting it.
std::optional<WindowRef> readId(const fs::path& idFile) {
  int fd = ::open(idFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string s(kMaxIdFile, '\0');
  ssize_t n = ::read(fd, s.data(), s.size());
  ::close(fd);
  if (n <= 0) return std::nullopt;
  s.resize(static_cast<std::size_t>(n));
  std::size_t pos = 0;
  std::size_t nl = s.find('\n');
  if (nl == std::string::npos || s.compare(0, nl, kIdMagic) != 0) return std::nullopt;
  pos = nl + 1;
  // The pid line is stepped over without being interpreted.
  nl = s.find('\n', pos);
  if (nl == std::string::npos) return std::nullopt;
  pos = nl + 1;
  WindowRef ref;
  if (!takeCounted(s, pos, ref.windowClass) || !takeCounted(s, pos, ref.title)) return std::nullopt;
  // The socket path comes from the id file's own name, not from its content, so an id file can't
  // point to a socket elsewhere.
  fs::path sock = idFile;
  sock.replace_extension(".sock");
  ref.socketPath = sock.string();
  return ref;
}

// Dead leads to removal of the endpoint's files; Unknown neither lists the endpoint nor removes
// anything.
enum class Probe { Live, Dead, Unknown };

Probe probe(const std::string& path) {
  bool dead = false;
  int fd = connectUnix(path, &dead);
  if (fd >= 0) {
    ::close(fd);
    return Probe::Live;
  }
  if (dead) return Probe::Dead;
  // EAGAIN means that a listener exists but its queue of waiting connections is full, so a busy
  // program must not be taken for a dead one. The check relies on errno as connectUnix left it.
  return errno == EAGAIN ? Probe::Live : Probe::Unknown;
}

}  // namespace

std::string newEndpointBase() {
  fs::path dir = runtimeDir();
  if (dir.empty()) return {};
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  char name[96];
  // The time is nanoseconds in hex, padded to 16 digits so that sorting the names as text sorts
  // them by time: 1 s and 5 ns become "000000003b9aca05".
  std::snprintf(name, sizeof name, "ep-%016llx-%d-%u",
                static_cast<unsigned long long>(ts.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(ts.tv_nsec),
                static_cast<int>(::getpid()), g_nextEndpoint.fetch_add(1));
  return (dir / name).string();
}

bool writeIdFile(const std::string& idPath, const std::string& windowClass, const std::string& title) {
  return writeFileAtomic(idPath, encodeId(windowClass, title));
}

bool inRuntimeDir(const std::string& socketPath) {
  fs::path dir = runtimeDir();
  // Only the immediate parent counts, so a path in a subfolder is refused, and so is any path when
  // there is no runtime folder.
  return !dir.empty() && fs::path(socketPath).parent_path() == dir;
}

std::vector<WindowRef> liveEndpoints(const std::function<bool(const WindowRef&)>& wanted, bool firstOnly) {
  std::vector<WindowRef> out;
  fs::path dir = runtimeDir();
  if (dir.empty()) return out;
  std::vector<fs::path> ids;
  std::error_code ec;
  // The error_code overloads don't throw; an error while listing ends the loop and the names
  // gathered so far are used.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    if (name.rfind("ep-", 0) == 0 && p.extension() == ".id") ids.push_back(p);
  }
  // A directory is listed in no particular order; the sort is what puts the oldest endpoint first.
  std::sort(ids.begin(), ids.end());
  for (const fs::path& id : ids) {
    auto ref = readId(id);
    if (!ref || (wanted && !wanted(*ref))) continue;
    switch (probe(ref->socketPath)) {
      case Probe::Live:
        out.push_back(std::move(*ref));
        if (firstOnly) return out;
        break;
      case Probe::Dead:
        // Left behind by a program that ended without unregistering.
        ::unlink(id.c_str());
        ::unlink(ref->socketPath.c_str());
        break;
      case Probe::Unknown:
        break;
    }
  }
  return out;
}

}  // namespace corvan::platform::detail

namespace corvan::platform {
using detail::liveEndpoints;

std::optional<WindowRef> findWindow(std::string_view windowClass,
                                    std::optional<std::string_view> title) {
  // Class and title must match exactly, case included. Without a title any window of the class
  // will do.
  auto found = liveEndpoints(
      [&](const WindowRef& ref) { return ref.windowClass == windowClass && (!title || ref.title == *title); }, true);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<WindowRef> allWindows() { return liveEndpoints(); }

}  // namespace corvan::platform
