// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/memory.h>
#include <corvan/platform/paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "child_process.h"
#include "temp_home.h"

namespace corvan::platform {
namespace {

class MemoryTest : public test::TempHome {
 protected:
  static std::string hex(BlockHandle h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", h);
    return buf;
  }
  static std::string peer() { return test::peerProgram("platform_peer_base"); }
};

TEST_F(MemoryTest, AllocZeroFilledLockWriteFree) {
  BlockHandle h = globalAlloc(183);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(globalSize(h), 183u);
  {
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    ASSERT_EQ(lock->size(), 183u);
    for (auto b : lock->bytes()) EXPECT_EQ(b, 0);
    lock->data()[182] = 7;
    // Locks of one program nest.
    auto again = globalLock(h);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data()[182], 7);
    BlockLock moved = std::move(*again);
    EXPECT_EQ(moved.data()[182], 7);
  }
  EXPECT_EQ(globalLock(h)->data()[182], 7);
  EXPECT_TRUE(globalFree(h));
  EXPECT_FALSE(globalFree(h));
  EXPECT_EQ(globalSize(h), 0u);
  EXPECT_FALSE(globalLock(h));
}

TEST_F(MemoryTest, UnknownAndInvalidRequests) {
  EXPECT_EQ(globalAlloc(0), 0u);
  EXPECT_EQ(globalAlloc(std::size_t(1) << 40), 0u);
  EXPECT_FALSE(globalLock(0));
  EXPECT_FALSE(globalLock(0x12345678));
  EXPECT_EQ(globalSize(0x12345678), 0u);
  EXPECT_FALSE(globalFree(0));
}

TEST_F(MemoryTest, HandlesAreDistinctAndNonZero) {
  std::vector<BlockHandle> hs;
  for (int i = 0; i < 50; ++i) {
    hs.push_back(globalAlloc(16));
    ASSERT_NE(hs.back(), 0u);
  }
  std::sort(hs.begin(), hs.end());
  EXPECT_EQ(std::adjacent_find(hs.begin(), hs.end()), hs.end());
  for (auto h : hs) globalFree(h);
}

TEST_F(MemoryTest, OwnershipHandedToAnotherProgram) {
  // The request table's road: one program fills 9000 bytes, the other takes a
  // copy and frees the block.
  BlockHandle h = globalAlloc(9000);
  ASSERT_NE(h, 0u);
  std::vector<std::uint8_t> pattern(9000);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
  {
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    std::copy(pattern.begin(), pattern.end(), lock->data());
  }
  auto out = root() / "copy.bin";
  test::ChildProcess take({peer(), "mem-take", hex(h), out.string()});
  ASSERT_TRUE(take.started());
  ASSERT_EQ(take.wait(), 0);
  std::string copied = readFile(out);
  EXPECT_EQ(copied, std::string(pattern.begin(), pattern.end()));

  // The block is gone, for a third program and for this one.
  test::ChildProcess size({peer(), "mem-size", hex(h)});
  EXPECT_EQ(size.readLine(), "0");
  EXPECT_EQ(size.wait(), 0);
  EXPECT_FALSE(globalLock(h));
  EXPECT_EQ(globalSize(h), 0u);
}

TEST_F(MemoryTest, LockedViewOutlivesTheOtherSidesFree) {
  BlockHandle h = globalAlloc(9000);
  ASSERT_NE(h, 0u);
  {
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    lock->data()[100] = 42;
    test::ChildProcess freer({peer(), "mem-free", hex(h)});
    ASSERT_EQ(freer.wait(), 0);
    // Still mapped and usable while this program holds it.
    EXPECT_EQ(lock->data()[100], 42);
    lock->data()[8999] = 7;
    EXPECT_EQ(lock->data()[8999], 7);
    EXPECT_EQ(globalSize(h), 9000u);
  }
  EXPECT_FALSE(globalLock(h));
}

TEST_F(MemoryTest, HandedOnBlocksLeaveNoDescriptorsBehind) {
  // The engine posts thousands of directory entries in a pass; the browser
  // frees each. The poster must not keep a descriptor per block.
  auto openFds = [] {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  };
  int before = openFds();
  std::vector<BlockHandle> posted;
  for (int i = 0; i < 300; ++i) {
    BlockHandle h = globalAlloc(183);
    ASSERT_NE(h, 0u);
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    lock->data()[0] = static_cast<std::uint8_t>(i);
    posted.push_back(h);
  }
  EXPECT_LE(openFds(), before + 2);
  for (auto h : posted) EXPECT_TRUE(globalFree(h));
}

// A block this program locks again and again (the request table) keeps its
// descriptor between locks; every lock must still take the file lock and
// notice what the other side did to the block's name.
TEST_F(MemoryTest, RepeatedlyLockedBlockStaysExactAcrossLocks) {
  auto relock = [](BlockHandle h) {
    for (int i = 0; i < 3; ++i) {
      auto lock = globalLock(h);
      if (!lock) return false;
    }
    return true;
  };

  // Still excludes the other program.
  BlockHandle h = globalAlloc(9000);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(relock(h));
  std::optional<test::ChildProcess> writer;
  {
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    writer.emplace(std::vector<std::string>{peer(), "mem-lock-write", hex(h), "99"});
    ASSERT_TRUE(writer->started());
    ::usleep(300000);
    EXPECT_TRUE(writer->running());
    EXPECT_EQ(lock->data()[0], 0);
  }
  ASSERT_EQ(writer->wait(), 0);
  ASSERT_TRUE(relock(h));
  EXPECT_EQ(globalLock(h)->data()[8999], 99);

  // Freed by the other program: gone here too.
  test::ChildProcess freer({peer(), "mem-free", hex(h)});
  ASSERT_EQ(freer.wait(), 0);
  EXPECT_FALSE(globalLock(h));
  EXPECT_EQ(globalSize(h), 0u);

  // Its name now leads to another file: the lock shows that file.
  BlockHandle r = globalAlloc(64);
  ASSERT_NE(r, 0u);
  ASSERT_TRUE(relock(r));
  char name[32];
  std::snprintf(name, sizeof name, "blk-%08X", r);
  const auto path = runtimeDir() / name;
  const auto fresh = runtimeDir() / "fresh";
  writeFile(fresh, std::string(64, '\x11'));
  std::filesystem::rename(fresh, path);
  {
    auto lock = globalLock(r);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->data()[0], 0x11);
    lock->data()[1] = 0x22;
  }
  EXPECT_EQ(readFile(path).substr(0, 2), "\x11\x22");

  // Freed here while kept: no new lock, and the descriptor goes.
  EXPECT_TRUE(globalFree(r));
  EXPECT_FALSE(globalLock(r));
  EXPECT_FALSE(globalFree(r));
}

TEST_F(MemoryTest, RepeatedlyLockedBlocksKeepFewDescriptors) {
  auto openFds = [] {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  };
  int before = openFds();
  std::vector<BlockHandle> blocks;
  for (int i = 0; i < 50; ++i) {
    BlockHandle h = globalAlloc(32);
    ASSERT_NE(h, 0u);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(globalLock(h));
    blocks.push_back(h);
  }
  EXPECT_LE(openFds(), before + 6);
  for (auto h : blocks) EXPECT_TRUE(globalFree(h));
  EXPECT_LE(openFds(), before + 2);
}

TEST_F(MemoryTest, FreeWhileLockedHereKeepsTheViewAndRefusesNewLocks) {
  BlockHandle h = globalAlloc(16);
  auto lock = globalLock(h);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(globalFree(h));
  EXPECT_FALSE(globalFree(h));
  EXPECT_FALSE(globalLock(h));
  lock->data()[15] = 1;
  EXPECT_EQ(lock->data()[15], 1);
}

TEST_F(MemoryTest, LockExcludesTheOtherProgram) {
  BlockHandle h = globalAlloc(9000);
  ASSERT_NE(h, 0u);
  std::optional<test::ChildProcess> writer;
  {
    auto lock = globalLock(h);
    ASSERT_TRUE(lock);
    writer.emplace(std::vector<std::string>{peer(), "mem-lock-write", hex(h), "171"});
    ASSERT_TRUE(writer->started());
    ::usleep(300000);
    EXPECT_TRUE(writer->running());  // waiting for our lock
    for (std::size_t i = 0; i < lock->size(); i += 997) EXPECT_EQ(lock->data()[i], 0) << i;
  }
  ASSERT_EQ(writer->wait(), 0);
  auto lock = globalLock(h);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->data()[0], 171);
  EXPECT_EQ(lock->data()[8999], 171);
}

TEST_F(MemoryTest, CrashedHolderReleasesTheLock) {
  BlockHandle h = globalAlloc(64);
  ASSERT_NE(h, 0u);
  test::ChildProcess crash({peer(), "mem-lock-crash", hex(h)});
  ASSERT_EQ(crash.readLine(), "locked");
  EXPECT_GE(crash.wait(), 128);
  auto lock = globalLock(h);  // would hang if the lock outlived the holder
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->data()[0], 0x5A);
}

}  // namespace
}  // namespace corvan::platform
