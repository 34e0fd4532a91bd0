// SPDX-License-Identifier: GPL-3.0-or-later
// Tells a service manager that the engine is up and when it begins to stop
// (sd_notify READY=1 / STOPPING=1). Does nothing without NOTIFY_SOCKET or
// when the program was built without libsystemd.
#pragma once

#include <string>

namespace corvan::engine::app {

void notifyReady(const std::string& status);
void notifyStopping();

}  // namespace corvan::engine::app
