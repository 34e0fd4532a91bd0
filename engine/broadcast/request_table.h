// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's side of the request table shared with the browser: getting it
// at session start (the browser's block, else our own from TAVO.INF),
// releasing it at the end (hand-over, TAVO.INF when we own it), and access
// that holds the block's lock only for the span of one call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <corvan/shared/request_table.h>

namespace corvan::engine {

struct Engine;

// "Cabinet" and "Cabinet [name]" of the current satellite.
inline constexpr std::string_view kBrowserClass = "Cabinet";
std::string browserTitle(const Engine& engine);
bool browserExists(Engine& engine);

// Get table at session start: the running browser's block (not owned), else a
// new block filled from TAVO.INF (all zero without one). False when no block
// can be allocated.
bool obtainRequestTable(Engine& engine);

// Release table: the browser is told (it copies the block if it used ours),
// then, when we own the block, TAVO.INF is written and the block freed. A
// browser's table whose browser is gone is taken over first, and so saved.
void releaseRequestTable(Engine& engine);

// When we use the browser's block and the browser has left the bus without
// handing the table over (it ended early or was killed): take a private copy
// and own it, so that our checkpoints and the session's end save it. The
// gone browser's block is freed unless some browser still runs. True when
// the table was taken over.
bool adoptRequestTableOfAGoneBrowser(Engine& engine);

// TAVO.INF written from our own block while the session goes on (replaced
// atomically). True when the block is the browser's (it keeps the table).
bool saveRequestTable(Engine& engine);
// WM_USER+1001 from the browser: when we use its block, take a private copy
// and own it. Nothing changes when no block can be allocated; when the shared
// block cannot be locked we are left without a table.
void takePrivateTableCopy(Engine& engine);

// Runs fn on the locked table; false (fn not run) without a table or lock.
bool withRequestTable(Engine& engine, const std::function<void(std::span<std::uint8_t>)>& fn);

// SetRequestStatus on the shared table: the code now held, 0 without a table.
std::uint8_t SetRequestStatus(Engine& engine, std::uint32_t fileNumber, std::uint8_t status);
// The file's record, nullopt when it has none or there is no table.
std::optional<shared::RequestRecord> lookupRequest(Engine& engine, std::uint32_t fileNumber);

}  // namespace corvan::engine
