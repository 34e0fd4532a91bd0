// Shared blocks: one file per block in the runtime folder, named by handle.
//
// Each process keeps one descriptor per block it has touched, opened on the
// first lock and kept until the process frees the block. fcntl record locks
// belong to the process and are dropped when any of its descriptors of the
// file closes, so the one-descriptor rule is what keeps a lock held; a count
// per block lets one process lock a block it holds already (as GlobalLock
// nests) without waiting on itself. The kept descriptor is also what lets a
// process use a block after the other side has removed its name.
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

// A 64 KiB segment was the most a Windows 3.1 block could sensibly hold;
// allow far more, but not an absurd request from a corrupted message.
constexpr std::size_t kMaxBlockBytes = 64u << 20;

struct Held {
  int fd = -1;
  int locks = 0;       // BlockLocks alive in this process
  bool freed = false;  // freed by this process while still locked
};

std::mutex g_mutex;
std::map<BlockHandle, Held> g_held;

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

// The descriptor of a block for this process (opening it on first use); -1
// when the block is unknown. Called with g_mutex held.
int heldFd(BlockHandle h) {
  auto it = g_held.find(h);
  if (it != g_held.end()) return it->second.fd;
  fs::path p = blockPath(h);
  if (p.empty()) return -1;
  int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  g_held[h].fd = fd;
  return fd;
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
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      ::close(fd);
      ::unlink(p.c_str());
      return 0;
    }
    std::lock_guard<std::mutex> g(g_mutex);
    g_held[h].fd = fd;
    return h;
  }
  return 0;
}

std::size_t globalSize(BlockHandle handle) {
  if (handle == 0) return 0;
  std::lock_guard<std::mutex> g(g_mutex);
  int fd = heldFd(handle);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

bool globalFree(BlockHandle handle) {
  if (handle == 0) return false;
  std::lock_guard<std::mutex> g(g_mutex);
  fs::path p = blockPath(handle);
  bool named = !p.empty() && ::unlink(p.c_str()) == 0;
  auto it = g_held.find(handle);
  if (it == g_held.end()) return named;
  if (it->second.freed) return named;
  if (it->second.locks > 0) {
    it->second.freed = true;  // closed when the last lock goes
  } else {
    ::close(it->second.fd);
    g_held.erase(it);
  }
  return true;
}

std::optional<BlockLock> globalLock(BlockHandle handle) {
  if (handle == 0) return std::nullopt;
  int fd;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    fd = heldFd(handle);
    if (fd < 0) return std::nullopt;
    auto& held = g_held[handle];
    if (held.freed) return std::nullopt;
    ++held.locks;
  }
  auto undo = [&] {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_held.find(handle);
    if (it == g_held.end()) return;
    if (--it->second.locks == 0) {
      setLock(fd, F_UNLCK);
      if (it->second.freed) {
        ::close(it->second.fd);
        g_held.erase(it);
      }
    }
  };
  // Only the first lock of this process waits for the other program.
  if (!setLock(fd, F_WRLCK)) {
    undo();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    undo();
    return std::nullopt;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    undo();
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
  auto it = g_held.find(handle);
  if (it == g_held.end()) return;
  if (--it->second.locks == 0) {
    setLock(it->second.fd, F_UNLCK);
    if (it->second.freed) {
      ::close(it->second.fd);
      g_held.erase(it);
    }
  }
}

}  // namespace corvan::platform
