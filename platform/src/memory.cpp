// Shared blocks: one file per block in the runtime folder, named by handle.
//
// A process opens a block's file when it first locks it and closes it when
// its last lock goes, so a program that only handed a block on (the engine's
// directory entries, freed by the browser) keeps no descriptor of it. fcntl
// record locks belong to the process and are dropped when any of its
// descriptors of the file closes; holding exactly one descriptor per locked
// block is what keeps the lock, and a count lets one process nest its locks
// (as GlobalLock does) without waiting on itself. The mapping outlives the
// file's name, so a program that holds a block locked keeps a valid view when
// the other side frees it.
#include <corvan/platform/memory.h>

#include <corvan/platform/paths.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct Held {
  int fd = -1;
  int locks = 0;       // BlockLocks alive in this process
  bool freed = false;  // freed by this process while locked: no new locks
};

std::mutex g_mutex;                  // guards g_held
std::mutex g_acquireMutex;           // serialises first locks (see globalLock)
std::map<BlockHandle, Held> g_held;  // the blocks this process has locked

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

// Opens a block's file by its name; -1 when there is no such block of ours.
int openBlock(BlockHandle h) {
  fs::path p = blockPath(h);
  if (p.empty()) return -1;
  int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Drops one lock of this process; the last one unlocks and closes.
// Called with g_mutex held.
void dropLock(BlockHandle handle) {
  auto it = g_held.find(handle);
  if (it == g_held.end()) return;
  if (--it->second.locks > 0) return;
  setLock(it->second.fd, F_UNLCK);
  ::close(it->second.fd);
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
  if (it != g_held.end()) {
    if (it->second.freed || ::fstat(it->second.fd, &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size);
  }
  int fd = openBlock(handle);
  if (fd < 0) return 0;
  bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  return ok ? static_cast<std::size_t>(st.st_size) : 0;
}

bool globalFree(BlockHandle handle) {
  if (handle == 0) return false;
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_held.find(handle);
  if (it != g_held.end()) {
    if (it->second.freed) return false;
    it->second.freed = true;  // closed when its last lock goes
  }
  fs::path p = blockPath(handle);
  bool named = !p.empty() && ::unlink(p.c_str()) == 0;
  return named || it != g_held.end();
}

std::optional<BlockLock> globalLock(BlockHandle handle) {
  if (handle == 0) return std::nullopt;
  int fd = -1;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_held.find(handle);
    if (it != g_held.end()) {
      if (it->second.freed) return std::nullopt;
      ++it->second.locks;  // nested: this process holds the lock already
      fd = it->second.fd;
    }
  }
  if (fd < 0) {
    // One thread at a time opens and locks a block, so a process never holds
    // two descriptors of one block (closing either would drop its lock).
    std::lock_guard<std::mutex> acquire(g_acquireMutex);
    {
      std::lock_guard<std::mutex> g(g_mutex);
      auto it = g_held.find(handle);
      if (it != g_held.end()) {
        if (it->second.freed) return std::nullopt;
        ++it->second.locks;
        fd = it->second.fd;
      }
    }
    if (fd < 0) {
      fd = openBlock(handle);
      if (fd < 0) return std::nullopt;
      // Waits for the other program, without holding g_mutex.
      if (!setLock(fd, F_WRLCK)) {
        ::close(fd);
        return std::nullopt;
      }
      std::lock_guard<std::mutex> g(g_mutex);
      g_held[handle] = Held{fd, 1, false};
    }
  }
  struct stat st {};
  void* map = MAP_FAILED;
  std::size_t size = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    size = static_cast<std::size_t>(st.st_size);
    map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (map == MAP_FAILED) {
    std::lock_guard<std::mutex> g(g_mutex);
    dropLock(handle);
    return std::nullopt;
  }
  BlockLock lock(handle, static_cast<std::uint8_t*>(map), size);
  return std::optional<BlockLock>(std::move(lock));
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
  ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
  BlockHandle handle = m_handle;
  m_handle = 0;
  std::lock_guard<std::mutex> g(g_mutex);
  dropLock(handle);
}

}  // namespace corvan::platform
