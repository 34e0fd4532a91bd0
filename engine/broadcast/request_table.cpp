// SPDX-License-Identifier: GPL-3.0-or-later
#include "broadcast/request_table.h"

#include <algorithm>
#include <filesystem>

#include <corvan/platform/memory.h>
#include <corvan/platform/paths.h>
#include <corvan/shared/messages.h>

#include "broadcast/program_bus.h"
#include "core/engine.h"

namespace corvan::engine {

namespace msg = shared::messages;

namespace {

std::filesystem::path tavoInf() { return platform::resolveNoCase(".", "TAVO.INF"); }

// The browser's answer names a block we can use only when it holds the table.
bool usableTable(platform::BlockHandle handle) {
  return handle != 0 && platform::globalSize(handle) >= shared::kRequestTableSize;
}

}  // namespace

std::string browserTitle(const Engine& engine) { return "Cabinet [" + engine.core.satelliteName + "]"; }

bool browserExists(Engine& engine) {
  ProgramBus* bus = engine.broadcast.bus;
  return bus && bus->exists(kBrowserClass, browserTitle(engine));
}

bool obtainRequestTable(Engine& engine) {
  RequestTableState& t = engine.broadcast.table;
  if (t.handle != 0) releaseRequestTable(engine);
  t.wantedReuseLogged = false;
  if (browserExists(engine)) {
    const auto answer = static_cast<platform::BlockHandle>(
        engine.broadcast.bus->send(kBrowserClass, browserTitle(engine), msg::kGetRequestTable, 0, 0));
    if (usableTable(answer)) {
      t.handle = answer;
      t.owner = false;
      return true;
    }
  }
  const platform::BlockHandle h = platform::globalAlloc(shared::kRequestTableSize);
  if (h == 0) return false;
  {
    auto lock = platform::globalLock(h);
    if (!lock) {
      platform::globalFree(h);
      return false;
    }
    shared::readTavoInf(tavoInf(), lock->bytes());
  }
  t.handle = h;
  t.owner = true;
  return true;
}

namespace {
// The browser whose block we use is no longer on the bus: it ended without
// handing the table over, or was killed. We copy the table and own it from
// now on. Its block is freed when no browser at all is left that could hold it.
void adoptGoneBrowsersTable(Engine& engine) {
  RequestTableState& t = engine.broadcast.table;
  if (t.owner || t.handle == 0) return;
  const platform::BlockHandle orphan = t.handle;
  takePrivateTableCopy(engine);
  if (!t.owner) return;
  if (!engine.broadcast.bus->exists(kBrowserClass, std::nullopt)) platform::globalFree(orphan);
  engine.log(kBlack, "Cabinet has gone: TAVO keeps the request table");
}
}  // namespace

bool adoptRequestTableOfAGoneBrowser(Engine& engine) {
  const RequestTableState& t = engine.broadcast.table;
  if (t.owner || t.handle == 0 || !engine.broadcast.bus || browserExists(engine)) return false;
  adoptGoneBrowsersTable(engine);
  return t.owner;
}

void releaseRequestTable(Engine& engine) {
  RequestTableState& t = engine.broadcast.table;
  if (browserExists(engine))
    engine.broadcast.bus->send(kBrowserClass, browserTitle(engine), msg::kReleaseRequestTable, 0, 0);
  else if (engine.broadcast.bus)
    adoptGoneBrowsersTable(engine);  // so that its table is saved below
  if (t.owner && t.handle != 0) {
    auto lock = platform::globalLock(t.handle);
    // Tried twice: a write that failed at a checkpoint may succeed now.
    bool saved = lock && (shared::writeTavoInf(tavoInf(), lock->bytes(), shared::ChangedFlag::Keep) ||
                          shared::writeTavoInf(tavoInf(), lock->bytes(), shared::ChangedFlag::Keep));
    lock.reset();
    if (!saved) {
      engine.log(kRed, "Error saving TAVO.INF: the request table of this session is lost");
      engine.broadcast.stateUnsaved = true;
    }
    platform::globalFree(t.handle);
  }
  t.handle = 0;
  t.owner = false;
}

bool saveRequestTable(Engine& engine) {
  const RequestTableState& t = engine.broadcast.table;
  if (!t.owner || t.handle == 0) return true;
  auto lock = platform::globalLock(t.handle);
  return lock && shared::writeTavoInf(tavoInf(), lock->bytes(), shared::ChangedFlag::Keep);
}

void takePrivateTableCopy(Engine& engine) {
  RequestTableState& t = engine.broadcast.table;
  if (t.owner) return;
  const platform::BlockHandle copy = platform::globalAlloc(shared::kRequestTableSize);
  if (copy == 0) return;
  auto from = t.handle ? platform::globalLock(t.handle) : std::nullopt;
  auto to = platform::globalLock(copy);
  if (!from || !to) {
    to.reset();
    platform::globalFree(copy);
    t.handle = 0;
    t.owner = false;
    return;
  }
  const std::size_t n = std::min(from->size(), to->size());
  std::copy_n(from->data(), n, to->data());
  t.handle = copy;
  t.owner = true;
}

bool withRequestTable(Engine& engine, const std::function<void(std::span<std::uint8_t>)>& fn) {
  const platform::BlockHandle h = engine.broadcast.table.handle;
  if (h == 0) return false;
  auto lock = platform::globalLock(h);
  if (!lock) return false;
  fn(lock->bytes());
  return true;
}

std::uint8_t SetRequestStatus(Engine& engine, std::uint32_t fileNumber, std::uint8_t status) {
  std::uint8_t held = 0;
  const std::uint32_t now = engine.now();
  shared::RequestRecord displaced;
  withRequestTable(engine, [&](std::span<std::uint8_t> table) {
    held = shared::SetRequestStatus(table, fileNumber, status, now, &displaced);
  });
  // A table so full of wanted files that one of them had to go: said once
  // a session, as it will go on happening while the table stays full.
  RequestTableState& t = engine.broadcast.table;
  if (shared::isWantedStatus(displaced.status & shared::request_status::kCodeMask) && !t.wantedReuseLogged) {
    t.wantedReuseLogged = true;
    engine.log(kRed, format("Request table full: wanted file %lX forgotten for file %lX",
                            static_cast<unsigned long>(displaced.fileNumber), static_cast<unsigned long>(fileNumber)));
  }
  return held;
}

std::optional<shared::RequestRecord> lookupRequest(Engine& engine, std::uint32_t fileNumber) {
  std::optional<shared::RequestRecord> r;
  withRequestTable(engine, [&](std::span<std::uint8_t> table) { r = shared::lookupRequestRecord(table, fileNumber); });
  return r;
}

}  // namespace corvan::engine
