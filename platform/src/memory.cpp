// SPDX-License-Identifier: GPL-3.0-or-later
// Shared blocks: one file per block in the runtime folder, named by handle.
//
// A process opens a block's file when it first locks it. fcntl record locks
// belong to the process and are dropped when any of its descriptors of the
// file closes; holding exactly one descriptor per block is what keeps the
// lock, and a count lets one process nest its locks (as GlobalLock does)
// without waiting on itself. The mapping outlives the file's name, so a
// program that holds a block locked keeps a valid view when the other side
// frees it.
//
// When its last lock goes the block is unlocked and, normally, closed, so a
// program that only handed a block on (the engine's directory entries, freed
// by the browser) keeps no descriptor of it. A block unlocked for the second
// time is one this process keeps coming back to (the request table, locked
// for every record it reads): it keeps that block's descriptor and mapping,
// for at most kKeptBlocks blocks, and checks on the next lock that the
// block's name still leads to the same file.
#include <corvan/platform/memory.h>

#include <corvan/platform/paths.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace corvan::platform {
namespace fs = std::filesystem;

namespace {

// Far beyond any block of the suite, but not an absurd request from a
// corrupted message.
constexpr std::size_t kMaxBlockBytes = 64u << 20;
// Unlocked blocks whose descriptor and mapping are kept, and how many
// handles of blocks closed after one lock are remembered to spot a second.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kRecentHandles = 8;

struct Held {
  int fd = -1;
  int locks = 0;           // BlockLocks alive in this process
  bool freed = false;      // freed by this process while locked: no new locks
  bool kept = false;       // stays open while unlocked
  bool acquiring = false;  // a thread waits for the file lock of this kept block
  std::uint8_t* map = nullptr;
  std::size_t size = 0;
  fs::path path;  // the name it was opened by
  dev_t dev = 0;
  ino_t ino = 0;
  std::uint64_t lastUse = 0;
};

std::mutex g_mutex;                  // guards g_held, g_recent, g_useClock
std::mutex g_acquireMutex;           // serialises first locks (see globalLock)
std::map<BlockHandle, Held> g_held;  // the blocks this process holds locked or keeps
std::array<BlockHandle, kRecentHandles> g_recent{};  // closed after their last lock
std::size_t g_recentNext = 0;
std::uint64_t g_useClock = 0;

fs::path blockPath(BlockHandle h) {
  fs::path dir = runtimeDir();
  if (dir.empty()) return {};
  char name[32];
  std::snprintf(name, sizeof name, "blk-%08X", h);
  return dir / name;
}

bool setLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file
  for (;;) {
    if (::fcntl(fd, F_SETLKW, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool ours(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::getuid(); }

// Opens a block's file by its name p; -1 when there is no such block of ours.
int openBlock(const fs::path& p) {
  if (p.empty()) return -1;
  int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !ours(st)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the block's name still leads to the file this process keeps open
// (the other side may have freed it, or freed it and allocated another block
// that drew the same handle). The file was checked when it was opened.
bool stillNamed(const Held& held) {
  struct stat st {};
  return ::lstat(held.path.c_str(), &st) == 0 && st.st_dev == held.dev && st.st_ino == held.ino &&
         static_cast<std::size_t>(st.st_size) == held.size;
}

void closeHeld(Held& held) {
  if (held.map) ::munmap(held.map, held.size);
  ::close(held.fd);
}

// Closes the least recently used kept blocks beyond kKeptBlocks.
// Called with g_mutex held.
void trimKept() {
  for (;;) {
    std::size_t idle = 0;
    auto oldest = g_held.end();
    for (auto it = g_held.begin(); it != g_held.end(); ++it) {
      const Held& h = it->second;
      if (!h.kept || h.locks > 0 || h.acquiring) continue;
      ++idle;
      if (oldest == g_held.end() || h.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (idle <= kKeptBlocks) return;
    closeHeld(oldest->second);
    g_held.erase(oldest);
  }
}

// Drops one lock of this process; the last one unlocks, then keeps the block
// open when this process locks it again and again, else closes it.
// Called with g_mutex held.
void dropLock(BlockHandle handle) {
  auto it = g_held.find(handle);
  if (it == g_held.end()) return;
  Held& held = it->second;
  if (--held.locks > 0) return;
  setLock(held.fd, F_UNLCK);
  if (!held.freed) {
    auto seen = std::find(g_recent.begin(), g_recent.end(), handle);
    if (held.kept || seen != g_recent.end()) {
      if (seen != g_recent.end()) *seen = 0;
      held.kept = true;
      held.lastUse = ++g_useClock;
      trimKept();
      return;
    }
    g_recent[g_recentNext] = handle;
    g_recentNext = (g_recentNext + 1) % g_recent.size();
  }
  closeHeld(held);
  g_held.erase(it);
}

}  // namespace

BlockHandle globalAlloc(std::size_t size) {
  if (size == 0 || size > kMaxBlockBytes) return 0;
  fs::path dir = runtimeDir();
  if (dir.empty()) return 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    BlockHandle h = 0;
    if (::getrandom(&h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || h == 0) continue;
    fs::path p = blockPath(h);
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    if (!ok) {
      ::unlink(p.c_str());
      return 0;
    }
    return h;
  }
  return 0;
}

std::size_t globalSize(BlockHandle handle) {
  if (handle == 0) return 0;
  std::lock_guard<std::mutex> g(g_mutex);
  struct stat st {};
  auto it = g_held.find(handle);
  if (it != g_held.end() && it->second.locks > 0) {
    if (it->second.freed || ::fstat(it->second.fd, &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size);
  }
  // By name, without a descriptor: closing one would drop a lock another
  // thread of this process is taking on the block.
  fs::path p = blockPath(handle);
  if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !ours(st)) return 0;
  return static_cast<std::size_t>(st.st_size);
}

bool globalFree(BlockHandle handle) {
  if (handle == 0) return false;
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_held.find(handle);
  bool held = false;
  if (it != g_held.end()) {
    if (it->second.freed) return false;
    if (it->second.locks > 0 || it->second.acquiring) {
      it->second.freed = true;  // closed when its last lock goes
      held = true;
    } else {
      closeHeld(it->second);  // kept open, unlocked: close now
      g_held.erase(it);
    }
  }
  fs::path p = blockPath(handle);
  bool named = !p.empty() && ::unlink(p.c_str()) == 0;
  return named || held;
}

std::optional<BlockLock> globalLock(BlockHandle handle) {
  if (handle == 0) return std::nullopt;
  auto nestedLock = [](BlockHandle handle, Held& held) -> std::optional<BlockLock> {
    if (held.freed) return std::nullopt;
    ++held.locks;  // this process holds the lock already
    return std::optional<BlockLock>(BlockLock(handle, held.map, held.size));
  };
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_held.find(handle);
    if (it != g_held.end() && it->second.locks > 0) return nestedLock(handle, it->second);
  }
  // One thread at a time opens and locks a block, so a process never holds
  // two descriptors of one block (closing either would drop its lock).
  std::lock_guard<std::mutex> acquire(g_acquireMutex);
  int keptFd = -1;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_held.find(handle);
    if (it != g_held.end()) {
      Held& held = it->second;
      if (held.locks > 0) return nestedLock(handle, held);
      if (stillNamed(held)) {
        held.acquiring = true;
        keptFd = held.fd;
      } else {
        closeHeld(held);
        g_held.erase(it);
      }
    }
  }
  if (keptFd >= 0) {
    // Waits for the other program, without holding g_mutex.
    const bool locked = setLock(keptFd, F_WRLCK);
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_held.find(handle);
    Held& held = it->second;
    held.acquiring = false;
    if (!locked) {
      closeHeld(held);
      g_held.erase(it);
      return std::nullopt;
    }
    held.locks = 1;
    return std::optional<BlockLock>(BlockLock(handle, held.map, held.size));
  }

  fs::path path = blockPath(handle);
  int fd = openBlock(path);
  if (fd < 0) return std::nullopt;
  // Waits for the other program, without holding g_mutex.
  if (!setLock(fd, F_WRLCK)) {
    ::close(fd);
    return std::nullopt;
  }
  struct stat st {};
  void* map = MAP_FAILED;
  std::size_t size = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    size = static_cast<std::size_t>(st.st_size);
    map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (map == MAP_FAILED) {
    ::close(fd);  // drops the lock
    return std::nullopt;
  }
  std::lock_guard<std::mutex> g(g_mutex);
  Held held;
  held.fd = fd;
  held.locks = 1;
  held.map = static_cast<std::uint8_t*>(map);
  held.size = size;
  held.path = std::move(path);
  held.dev = st.st_dev;
  held.ino = st.st_ino;
  std::uint8_t* data = held.map;
  g_held[handle] = std::move(held);
  return std::optional<BlockLock>(BlockLock(handle, data, size));
}

BlockLock::BlockLock(BlockHandle handle, std::uint8_t* data, std::size_t size)
    : m_handle(handle), m_data(data), m_size(size) {}

BlockLock::BlockLock(BlockLock&& other) noexcept
    : m_handle(other.m_handle), m_data(other.m_data), m_size(other.m_size) {
  other.m_handle = 0;
  other.m_data = nullptr;
  other.m_size = 0;
}

BlockLock& BlockLock::operator=(BlockLock&& other) noexcept {
  if (this != &other) {
    release();
    m_handle = other.m_handle;
    m_data = other.m_data;
    m_size = other.m_size;
    other.m_handle = 0;
    other.m_data = nullptr;
    other.m_size = 0;
  }
  return *this;
}

BlockLock::~BlockLock() { release(); }

void BlockLock::release() {
  if (!m_data) return;
  // The mapping belongs to the block's entry: unmapped when it is closed.
  m_data = nullptr;
  m_size = 0;
  BlockHandle handle = m_handle;
  m_handle = 0;
  std::lock_guard<std::mutex> g(g_mutex);
  dropLock(handle);
}

}  // namespace corvan::platform
