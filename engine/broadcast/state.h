// SPDX-License-Identifier: GPL-3.0-or-later
// Reception's part of the Engine record: the directory being rebuilt and its
// store, the ten download slots, the request table's block, the selection
// equations and the wiring to the other programs. Files and descriptors held
// here close themselves when the record goes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_set>

#include <corvan/platform/memory.h>
#include <corvan/shared/pfh_size_scan.h>

#include "broadcast/hole_list.h"
#include "config/equations.h"

namespace corvan::engine {

class ProgramBus;
class FillPolicyLink;

// A file descriptor closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  ~UniqueFd() { reset(); }
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  void reset(int fd = -1);

 private:
  int m_fd = -1;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The directory broadcast and the store files TAVO%04i.PFH.
struct DirectoryState {
  static constexpr std::size_t kAssemblySize = 768;
  std::array<std::uint8_t, kAssemblySize> assembly{};
  std::uint32_t assemblyFile = 0;   // file number being joined, 0 = none
  std::uint32_t assembled = 0;      // bytes joined so far
  HoleList holes;                   // upload-time spans not yet heard; never empty in a session
  bool holeCapLogged = false;       // the cap's red line was shown this session
  bool newestSeen = false;          // a frame flagged "newest file" was heard this session
  std::uint32_t upToDateTime = 0;   // when the directory last became complete
  UniqueFile store;                 // the store file being appended to
  std::uint32_t storeSize = 0;
  std::uint32_t storeNumber = 0;
  std::uint32_t dirBytes = 0;       // "D:%lu"
  std::uint32_t storeTotal = 0;     // bytes added to the store (pass log)
  bool storeFailing = false;        // the last write failed: its red line was shown
  // Entries stored this session (file number and a sum of the header's
  // bytes): an entry heard again, in whatever span, is stored once.
  std::unordered_set<std::uint64_t> storedEntries;
};

// One download being received into "%lX.ACT".
struct ReceptionSlot {
  UniqueFd act;
  std::uint32_t fileNumber = 0;     // 0 = free
  std::uint32_t fileSize = 0;       // 0 = not yet learned
  std::uint32_t bytesReceived = 0;
  shared::FileSizeScan scan;
  bool sizeKnown = false;           // the size came from the header
  std::uint16_t percent = 0;
  std::uint32_t lastHeard = 0;
  HoleList holes;
  bool holeCapLogged = false;       // the cap's red line was shown for this file
};

// Holes one download keeps in memory at most. A piece that would split a
// hole beyond this is dropped (it is fetched again later); a stream of
// scattered pieces cannot grow the list without bound. 16 KB a slot.
inline constexpr std::size_t kMaxSlotHoles = 2048;

inline constexpr std::size_t kSlotCount = 10;
inline constexpr std::size_t kHeardRingSize = 20;

struct FileReceptionState {
  std::array<ReceptionSlot, kSlotCount> downloads;  // the ten reception slots
  std::uint32_t lastFileHeard = 0;
  std::array<std::uint32_t, kHeardRingSize> heardRing{};  // the last distinct files heard
  std::size_t heardIndex = 0;                             // next write position
  std::uint32_t fileBytes = 0;                            // "F:%lu"
  std::uint32_t fileDataTotal = 0;                        // file data bytes (pass log)
  int dialogSlot = -1;  // the slot the File Information dialog shows; -1 once it is let go
  // Files whose download failed its checksum once this run: fetched again
  // once, then kept and reported.
  std::unordered_set<std::uint32_t> checksumRetried;
  bool partialCapLogged = false;  // the cap on unasked partial files was said this session
  // The last write of a download failed. A full disk is said once, not once
  // a frame: again only after a write got through and some minutes passed
  // (on a nearly full disk small writes still fit now and then).
  bool diskFailing = false;
  std::uint32_t diskFailureSaidAt = 0;  // engine time of the last such line; 0: none
};

// The request table's shared block.
struct RequestTableState {
  platform::BlockHandle handle = 0;  // 0 = no table
  bool owner = false;                // we allocated it: we save and free it
  bool wantedReuseLogged = false;    // a wanted file lost its record this session (said once)
};

struct HelmsmanState {
  int downlinkOffset = 0;  // the last offset sent, Hz
};

struct BroadcastState {
  DirectoryState directory;
  FileReceptionState files;
  RequestTableState table;
  EquationSet equations;
  HelmsmanState helmsman;
  std::uint32_t lastCheckpoint = 0;  // when reception's state was last saved (0: not this session)
  // How often reception saves its state during a pass. A replay, which can
  // simply be run again, saves less: every few virtual minutes, and not at
  // each completed download.
  std::uint32_t checkpointSeconds = 60;  // between periodic saves
  bool checkpointOnCompletion = true;    // the table and the lists saved as each download completes
  bool checkpointFailing = false;        // the last checkpoint failed and said so
  // Station state (a hole list, TAVO.INF, the directory store) could not be
  // written at the end of a session: the program ends with a failure status.
  bool stateUnsaved = false;
  // Wiring; nullptr: no other program is reachable / the policy does nothing.
  ProgramBus* bus = nullptr;
  FillPolicyLink* fillPolicy = nullptr;
};

}  // namespace corvan::engine
