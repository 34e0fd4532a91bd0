// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/reception.h"

#include "broadcast/checkpoint.h"
#include "broadcast/directory.h"
#include "broadcast/file_reception.h"
#include "broadcast/outside_programs.h"
#include "broadcast/request_table.h"
#include "core/engine.h"

namespace corvan::engine {

// Connects the engine's broadcast events to the file, directory, request table and checkpoint
// code. Each frame is processed first and then followed by a checkpoint test, so saving depends on
// traffic arriving.
void BroadcastReception::onFileBroadcast(Engine& engine, const ReceivedFrame&, std::span<const std::uint8_t> data,
                                         std::uint16_t length) {
  onFileFrame(engine, data, length);
  checkpointIfDue(engine);
}

void BroadcastReception::onDirectoryBroadcast(Engine& engine, const ReceivedFrame&,
                                              std::span<const std::uint8_t> data, std::uint16_t length) {
  onDirectoryFrame(engine, data, length);
  checkpointIfDue(engine);
}

void BroadcastReception::loadDirectory(Engine& engine) {
  resetSlots(engine);
  resetDownlinkOffset(engine);
  removeStaleTemporaries();
  openDirectory(engine);
  // Restarts the checkpoint interval and clears the failure state, so neither carries over from an
  // earlier directory.
  engine.broadcast.lastCheckpoint = engine.now();
  engine.broadcast.checkpointFailing = false;
}

bool BroadcastReception::obtainRequestTable(Engine& engine) {
  // The engine:: prefix is needed: unqualified, the name would find this member and recurse.
  if (!engine::obtainRequestTable(engine)) return false;
  finishInterruptedDownloads(engine);
  return true;
}

// Download slots are saved first, while the directory and the request table are still open.
void BroadcastReception::closeSession(Engine& engine) {
  saveAllSlots(engine);
  closeDirectory(engine);
  releaseRequestTable(engine);
}

bool BroadcastReception::slotHoldsFile(Engine& engine, int slot) {
  // The range is tested before indexing, so -1 gives false. File number 0 marks a free slot.
  return slot >= 0 && slot < static_cast<int>(kSlotCount) &&
         engine.broadcast.files.downloads[static_cast<std::size_t>(slot)].fileNumber != 0;
}

bool BroadcastReception::directoryUpToDate(Engine& engine) { return isDirectoryUpToDate(engine); }

// The pointers are stored as given, so both objects must outlive their use by the engine.
void wireReception(Engine& engine, ProgramBus* bus, FillPolicyLink* fillPolicy) {
  engine.broadcast.bus = bus;
  engine.broadcast.fillPolicy = fillPolicy;
}

}  // namespace corvan::engine
