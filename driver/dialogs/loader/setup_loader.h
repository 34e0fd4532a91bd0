// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up runner of libkestrel.so: loads the dialogs plugin beside the
// library when the process already runs a Qt widget application, else
// answers DRVCNF_CANCEL without loading anything (a headless caller never
// pulls Qt in). Qt-free.
#pragma once

#include <corvan/kestrel/driver.h>

#include <cstdint>
#include <filesystem>

namespace corvan::kestrel::dialogs {

// Driver::SetupRunner for DRV_CONFIGURE.
std::int32_t runSetupPlugin(std::intptr_t owner, Driver& driver);

// The plugin file: beside the loaded library that holds this code.
std::filesystem::path setupPluginPath();

}  // namespace corvan::kestrel::dialogs
