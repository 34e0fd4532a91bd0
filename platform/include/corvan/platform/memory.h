// SPDX-License-Identifier: GPL-3.0-or-later
// Movable global memory blocks shared between the suite's programs
// (GlobalAlloc(GMEM_MOVEABLE) / GlobalLock / GlobalUnlock / GlobalFree).
//
// A block is a file in the runtime folder, mapped shared. Its handle is a
// non-zero 32-bit number that can be passed to another program in a message.
// Locking takes an fcntl record lock on the whole block, so the other program
// never sees a half-written table and a crashed holder releases it. A block
// stays valid for a program that holds it locked, even after the other side
// freed it; once unlocked, a freed block is gone. A program keeps no
// descriptor of a block it locked once and handed on; of the blocks it locks
// again and again it keeps the descriptors of at most a few between locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace corvan::platform {

using BlockHandle = std::uint32_t;  // 0 = none

// Allocates a zero-filled block of size bytes; 0 on failure.
BlockHandle globalAlloc(std::size_t size);

// Size in bytes of the block, 0 when the handle names no block.
std::size_t globalSize(BlockHandle handle);

// Frees the block: its name is removed; programs that hold it locked keep
// their view until they unlock it; no new lock succeeds. False for an
// unknown handle.
bool globalFree(BlockHandle handle);

// A locked view of a block. Moving it moves the lock; destruction unlocks.
// Locks of one process nest (a second lock of a block this process holds
// returns at once), so the lock excludes other programs, not other threads.
class BlockLock {
 public:
  BlockLock(BlockLock&& other) noexcept;
  BlockLock& operator=(BlockLock&& other) noexcept;
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  ~BlockLock();

  std::span<std::uint8_t> bytes() const { return {m_data, m_size}; }
  std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  friend std::optional<BlockLock> globalLock(BlockHandle handle);
  BlockLock(BlockHandle handle, std::uint8_t* data, std::size_t size);
  void release();
  BlockHandle m_handle = 0;
  std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
};

// GlobalLock: maps the block and takes its lock (waiting for the other
// holder); nullopt for an unknown handle or when mapping fails.
std::optional<BlockLock> globalLock(BlockHandle handle);

}  // namespace corvan::platform
