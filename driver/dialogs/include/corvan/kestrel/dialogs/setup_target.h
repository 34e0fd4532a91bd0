// SPDX-License-Identifier: GPL-3.0-or-later
// What the set-up dialogs edit and watch, as an interface with virtual
// members only: the dialogs live in a plugin of their own (so libkestrel.so
// never needs Qt), and a vtable is all that crosses from the driver into it.
// Qt-free.
#pragma once

#include <corvan/kestrel/config.h>
#include <corvan/kestrel/rotor.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace corvan::kestrel::dialogs {

class SetupTarget {
 public:
  virtual ~SetupTarget() = default;
  // The driver's configuration in memory.
  virtual Config config() const = 0;
  // New values in memory (derived values follow at the next DRV_ENABLE).
  virtual void setConfig(const Config& config) = 0;
  // kestrel.ini, where the dialogs write what they change.
  virtual std::filesystem::path iniPath() const = 0;
  // Current degrees of the rotor loop; nullopt while the driver is not enabled.
  virtual std::optional<AxisPair> degrees() const = 0;
  // Both A/D conversions now, in A/D steps; nullopt while not enabled.
  virtual std::optional<AxisPair> sampleConverter() = 0;
};

// The plugin's entry point, looked up by this name:
//   int32_t KestrelSetupRun(intptr_t owner, SetupTarget* target)
// owner is a QWidget* of the calling process or 0 (checked against the
// application's widgets before use). Answers DRVCNF_RESTART after OK,
// DRVCNF_CANCEL after Cancel, and -1 when no dialog can be shown (no
// QApplication, or not called on its thread).
using SetupRunFn = std::int32_t (*)(std::intptr_t owner, SetupTarget* target);
inline constexpr const char* kSetupRunSymbol = "KestrelSetupRun";
inline constexpr const char* kSetupPluginFile = "libkestrel_setup.so";

}  // namespace corvan::kestrel::dialogs
