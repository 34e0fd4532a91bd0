// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of libcorvan_hamlib.so, the same as the card driver's,
// over one driver instance. Its settings come from skybus.ini, read when
// the driver is enabled.
#include <corvan/hamlib/driver.h>
#include <corvan/kestrel/kestrel.h>
#include <corvan/platform/paths.h>

namespace {
corvan::hamlib::Driver g_driver([] {
  return corvan::hamlib::loadSettings(corvan::platform::Profile(corvan::platform::configFile("skybus.ini")));
});
}  // namespace

extern "C" {

KESTREL_API int32_t DriverProc(uint32_t, uintptr_t, uint16_t wMessage, intptr_t, intptr_t) {
  return g_driver.driverProc(wMessage);
}

KESTREL_API uint16_t RotorMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1, uintptr_t lParam2) {
  return g_driver.rotorMessage(wUnit, wMsg, lParam1, lParam2);
}

KESTREL_API uint16_t RadioMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1, uintptr_t lParam2,
                                  uintptr_t lParam3) {
  return g_driver.radioMessage(wUnit, wMsg, lParam1, lParam2, lParam3);
}

KESTREL_API int WEP(int) { return 1; }

KESTREL_API int32_t DeviceText(uint16_t device, uint16_t unit, uint16_t what, char* buffer, int32_t capacity) {
  return g_driver.deviceText(device, unit, what, buffer, capacity);
}

}  // extern "C"
