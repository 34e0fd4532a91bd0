// SPDX-License-Identifier: GPL-3.0-or-later
// The window messages other programs send the engine (WM_USER = 0x400):
//   2024 (+1000) the request table's handle, 0 without one
//   2025 (+1001) the browser frees its block: take a private copy
//   2029 (+1005) flush the directory store before the browser reads it
//   2034 (+1010) an upload file was queued
//   2036 (+1012) wParam end-of-queue action, lParam request byte budget
//   2038 (+1014) the current satellite number
//   2041 (+1017) change to satellite wParam (the ground-station controller)
// The program's bus endpoint hands every message here; each handler holds
// the table's lock at most for its own span.
#pragma once

#include <cstdint>
#include <optional>

namespace corvan::engine {

struct Engine;

// The handler's result, nullopt for a message the engine does not handle
// here (the window's own messages).
std::optional<std::int32_t> handleProgramMessage(Engine& engine, std::uint32_t msg, std::uint32_t wParam,
                                                 std::int32_t lParam);

}  // namespace corvan::engine
