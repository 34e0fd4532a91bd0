// SPDX-License-Identifier: GPL-3.0-or-later
// The bus's registration files: one "ep-*.id" beside each endpoint's socket
// in the runtime folder, naming its window class and title.
#pragma once

#include <corvan/platform/bus.h>

#include <functional>
#include <string>
#include <vector>

namespace corvan::platform::detail {

// "<runtime folder>/ep-<time>-<pid>-<n>", unique to this call; empty when
// there is no runtime folder. The socket is base + ".sock", the id base + ".id".
std::string newEndpointBase();

// Writes (or atomically replaces) an id file; false when it cannot be written.
bool writeIdFile(const std::string& idPath, const std::string& windowClass, const std::string& title);

// True when a socket path lies directly in the runtime folder: a caller never
// connects anywhere else, whatever a reference says.
bool inRuntimeDir(const std::string& socketPath);

// Every live endpoint that `wanted` accepts (all without it), oldest first.
// Only those are probed: a probe costs the listener a connection. Files of
// probed endpoints whose program ended without unregistering are removed on
// the way. With firstOnly the search stops at the first live one.
std::vector<WindowRef> liveEndpoints(const std::function<bool(const WindowRef&)>& wanted = {},
                                     bool firstOnly = false);

}  // namespace corvan::platform::detail
