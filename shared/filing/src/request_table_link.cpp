// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/shared/request_table_link.h>

#include <algorithm>

#include <corvan/shared/request_table.h>

namespace corvan::shared {

using shared::kRequestTableSize;

RequestTableLink::~RequestTableLink() {
  // An owned block that was never handed over is not left behind in the
  // runtime folder (the program's end hands it over first).
  if (m_owned && m_handle) platform::globalFree(m_handle);
}

// The old handle is overwritten, not freed, so call this while no owned block is held. The shared
// block stays its giver's to free.
void RequestTableLink::useShared(platform::BlockHandle handle) {
  m_handle = handle;
  m_owned = false;
}

// True means that a block was allocated and is now owned; it does not tell whether tavoInf could
// be read into it.
bool RequestTableLink::allocateFrom(const std::filesystem::path& tavoInf) {
  m_handle = platform::globalAlloc(kRequestTableSize);
  m_owned = m_handle != 0;
  if (!m_handle) return false;
  if (auto lock = platform::globalLock(m_handle)) shared::readTavoInf(tavoInf, lock->bytes());
  return true;
}

// Without a block or a lock the answer is kGrab, the same one Snapshot::lookup gives for a number
// it does not hold.
std::uint8_t RequestTableLink::lookupStatus(std::uint32_t fileNumber) const {
  if (!m_handle) return shared::request_status::kGrab;
  auto lock = platform::globalLock(m_handle);
  if (!lock) return shared::request_status::kGrab;
  return shared::lookupStatusByte(lock->bytes(), fileNumber);
}

std::uint8_t RequestTableLink::Snapshot::lookup(std::uint32_t fileNumber) const {
  auto it = status.find(fileNumber);
  return it == status.end() ? shared::request_status::kGrab : it->second;
}

// The table is copied under one lock, so later lookups need none and do not see later changes. The
// locked flag tells an empty table from one that could not be reached.
RequestTableLink::Snapshot RequestTableLink::snapshot() const {
  Snapshot s;
  if (!m_handle) return s;
  auto lock = platform::globalLock(m_handle);
  if (!lock) return s;
  s.locked = true;
  const auto bytes = lock->bytes();
  const std::size_t n = shared::requestRecordCount(bytes);
  s.status.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = shared::readRequestRecord(bytes, i);
    // Records numbered 0 are skipped, and try_emplace keeps the first of duplicates: numbers 5, 0,
    // 5 leave one entry with the first record's status.
    if (r.fileNumber != 0) s.status.try_emplace(r.fileNumber, r.status);
  }
  return s;
}

bool RequestTableLink::setFileStatus(std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now) {
  if (!m_handle) return false;
  auto lock = platform::globalLock(m_handle);
  if (!lock) return false;
  return shared::SetFileStatus(lock->bytes(), fileNumber, code, now);
}

void RequestTableLink::takePrivateCopy() {
  if (m_owned || !m_handle) return;
  const platform::BlockHandle mine = platform::globalAlloc(kRequestTableSize);
  // The link stays on the shared block when no memory is to be had.
  if (!mine) return;
  auto from = platform::globalLock(m_handle);
  if (!from) {
    platform::globalFree(mine);
    // The shared block can no longer be locked, so the link drops it and lookups answer kGrab from
    // here on.
    m_handle = 0;
    return;
  }
  if (auto to = platform::globalLock(mine)) {
    const auto src = from->bytes();
    const auto dst = to->bytes();
    const std::size_t n = std::min(src.size(), dst.size());
    std::copy_n(src.begin(), n, dst.begin());
  }
  // The handle changes only after the copy, and the shared block is not freed since it was never
  // owned.
  m_handle = mine;
  m_owned = true;
}

void RequestTableLink::release(const std::filesystem::path& tavoInf) {
  if (m_owned && m_handle) {
    // The lock lives only as long as this if statement, so it is gone before the block is freed. A
    // shared block is neither written nor freed, just forgotten.
    if (auto lock = platform::globalLock(m_handle))
      shared::writeTavoInf(tavoInf, lock->bytes(), shared::ChangedFlag::Clear);
    platform::globalFree(m_handle);
  }
  m_handle = 0;
  m_owned = false;
}

}  // namespace corvan::shared
