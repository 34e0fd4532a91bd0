// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup_loader.h"

#include <corvan/kestrel/dialogs/setup_target.h>
#include <corvan/kestrel/kestrel.h>

#include <dlfcn.h>

#include <cstdio>

namespace corvan::kestrel::dialogs {

namespace {

class DriverTarget final : public SetupTarget {
 public:
  explicit DriverTarget(Driver& driver) : m_driver(driver) {}
  Config config() const override { return m_driver.config(); }
  void setConfig(const Config& config) override { m_driver.setConfig(config); }
  std::filesystem::path iniPath() const override { return m_driver.profile().path(); }
  std::optional<AxisPair> degrees() const override {
    auto r = m_driver.readings();
    if (!r) return std::nullopt;
    return r->degrees;
  }
  std::optional<AxisPair> sampleConverter() override { return m_driver.sampleConverter(); }

 private:
  Driver& m_driver;
};

// A QApplication can only exist when Qt's widget library is already in the
// process; RTLD_NOLOAD asks without loading it.
bool qtWidgetsLoaded() {
  void* qt = ::dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!qt) return false;
  ::dlclose(qt);
  return true;
}

}  // namespace

std::filesystem::path setupPluginPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&setupPluginPath), &info) == 0 || !info.dli_fname)
    return kSetupPluginFile;
  return std::filesystem::path(info.dli_fname).parent_path() / kSetupPluginFile;
}

std::int32_t runSetupPlugin(std::intptr_t owner, Driver& driver) {
  if (!qtWidgetsLoaded()) return DRVCNF_CANCEL;
  const auto path = setupPluginPath();
  // Kept loaded: Qt keeps references to a plugin's code (meta objects).
  void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin) {
    std::fprintf(stderr, "kestrel: no set-up dialogs: %s\n", ::dlerror());
    return DRVCNF_CANCEL;
  }
  auto run = reinterpret_cast<SetupRunFn>(::dlsym(plugin, kSetupRunSymbol));
  if (!run) return DRVCNF_CANCEL;
  // The dialogs show live positions and the calibration records A/D values:
  // a driver that is not enabled is enabled for the time they are open
  // (motors stay off), as a control panel opens a driver before configuring it.
  const bool wasEnabled = driver.enabled();
  if (!wasEnabled) driver.driverProc(0, 0, DRV_ENABLE, 0, 0);
  DriverTarget target(driver);
  std::int32_t result = run(owner, &target);
  if (!wasEnabled) driver.driverProc(0, 0, DRV_DISABLE, 0, 0);
  return result < 0 ? DRVCNF_CANCEL : result;
}

}  // namespace corvan::kestrel::dialogs
