// SPDX-License-Identifier: GPL-3.0-or-later
// The second program of the cross-process tests that need no event loop:
//   peer_base mem-take HANDLE FILE   copies a block to FILE and frees it
//   peer_base mem-free HANDLE        frees a block
//   peer_base mem-size HANDLE        prints the block's size
//   peer_base mem-lock-write HANDLE BYTE   waits for the lock, fills, unlocks
//   peer_base mem-lock-crash HANDLE  takes the lock, says "locked", dies
#include <corvan/platform/memory.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace corvan::platform;

static BlockHandle parseHandle(const char* s) { return static_cast<BlockHandle>(std::strtoul(s, nullptr, 16)); }

// With CORVAN_ARGV_DUMP set it writes its arguments there instead (as a
// started program, it receives its argument text as one element), then ends
// with $CORVAN_EXIT_CODE.
static int dumpArguments(const char* file, int argc, char** argv) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    out << a.size() << ':' << a << '\n';
  }
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) out << "cwd:" << cwd << '\n';
  const char* show = std::getenv("CORVAN_SHOW");
  out << "show:" << (show ? show : "") << '\n';
  const char* code = std::getenv("CORVAN_EXIT_CODE");
  return code ? std::atoi(code) : 0;
}

int main(int argc, char** argv) {
  if (const char* dump = std::getenv("CORVAN_ARGV_DUMP")) return dumpArguments(dump, argc, argv);
  if (argc < 2) return 64;
  std::string cmd = argv[1];
  if (cmd == "mem-take" && argc >= 4) {
    BlockHandle h = parseHandle(argv[2]);
    {
      auto lock = globalLock(h);
      if (!lock) return 2;
      std::ofstream out(argv[3], std::ios::binary);
      out.write(reinterpret_cast<const char*>(lock->data()), static_cast<std::streamsize>(lock->size()));
    }
    return globalFree(h) ? 0 : 3;
  }
  if (cmd == "mem-free" && argc >= 3) return globalFree(parseHandle(argv[2])) ? 0 : 3;
  if (cmd == "mem-size" && argc >= 3) {
    std::printf("%zu\n", globalSize(parseHandle(argv[2])));
    return 0;
  }
  if (cmd == "mem-lock-write" && argc >= 4) {
    auto lock = globalLock(parseHandle(argv[2]));
    if (!lock) return 2;
    std::memset(lock->data(), std::atoi(argv[3]), lock->size());
    return 0;
  }
  if (cmd == "mem-lock-crash" && argc >= 3) {
    auto lock = globalLock(parseHandle(argv[2]));
    if (!lock) return 2;
    lock->data()[0] = 0x5A;
    std::printf("locked\n");
    std::fflush(stdout);
    ::sleep(1);
    std::abort();
  }
  return 64;
}
