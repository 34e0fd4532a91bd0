// SPDX-License-Identifier: GPL-3.0-or-later
// The request table as a program beside the engine holds it (the browser,
// the web view): a shared block that is either the engine's (used, not
// owned) or the program's own (owned: saved to TAVO.INF and freed when the
// program lets go).
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include <corvan/platform/memory.h>

namespace corvan::shared {

class RequestTableLink {
 public:
  RequestTableLink() = default;
  ~RequestTableLink();
  RequestTableLink(const RequestTableLink&) = delete;
  RequestTableLink& operator=(const RequestTableLink&) = delete;

  platform::BlockHandle handle() const { return m_handle; }
  bool owned() const { return m_owned; }
  bool present() const { return m_handle != 0; }

  // Uses the engine's block (not owned).
  void useShared(platform::BlockHandle handle);
  // Allocates an owned block and fills it from TAVO.INF (all zero without
  // one). False when the block cannot be allocated; the link is then empty.
  bool allocateFrom(const std::filesystem::path& tavoInf);

  // The status byte of a file: its record's byte, GRAB (4) when it has no
  // record, and GRAB for every file while the table cannot be locked.
  std::uint8_t lookupStatus(std::uint32_t fileNumber) const;

  // All status bytes in one locked pass (first record of a number wins), for
  // filling views over many entries. Empty when the table cannot be locked.
  struct Snapshot {
    std::unordered_map<std::uint32_t, std::uint8_t> status;
    bool locked = false;
    std::uint8_t lookup(std::uint32_t fileNumber) const;
  };
  Snapshot snapshot() const;

  // The browser's status writer (see shared SetFileStatus). False when there
  // is no table or nothing was written.
  bool setFileStatus(std::uint32_t fileNumber, std::uint8_t code, std::uint32_t now);

  // The other program is about to free its block: copy it into one of our
  // own. Nothing when we own ours; nothing changes when no block can be
  // allocated; when the used block cannot be locked the link is left empty.
  void takePrivateCopy();

  // Lets go of the table: an owned block is written to tavoInf with the
  // changed flags cleared and freed. Afterwards there is no table.
  void release(const std::filesystem::path& tavoInf);

 private:
  platform::BlockHandle m_handle = 0;
  bool m_owned = false;
};

}  // namespace corvan::shared
