// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of libkestrel.so over the one driver instance of the
// loaded library. The instance is built when the library is loaded, which
// reads kestrel.ini, and torn down when it is unloaded.
#include <corvan/kestrel/driver.h>
#include <corvan/kestrel/kestrel.h>
#include <corvan/kestrel/kestrel_test.h>
#include <corvan/platform/paths.h>

#include "setup_loader.h"

#include <algorithm>
#include <cstring>

namespace {
using namespace corvan::kestrel;

struct Instance {
  ThreadTickSource ticks;  // first: outlives the driver
  Driver driver{corvan::platform::Profile(corvan::platform::configFile("kestrel.ini")), ticks};
  Instance() { driver.setSetupRunner(&corvan::kestrel::dialogs::runSetupPlugin); }
};

Instance g_instance;

// The emulated card, unless the enabled driver runs on the real one.
EmulatedCard* emulated() {
  Driver& d = g_instance.driver;
  if (d.enabled() && !d.usesEmulatedCard()) return nullptr;
  return &d.emulatedCard();
}

bool axisOf(int axis, Axis& out) {
  if (axis == KESTREL_TEST_AZIMUTH) out = Axis::Azimuth;
  else if (axis == KESTREL_TEST_ELEVATION) out = Axis::Elevation;
  else return false;
  return true;
}
}  // namespace

extern "C" {

KESTREL_API int32_t DriverProc(uint32_t dwDriverId, uintptr_t hDriver, uint16_t wMessage,
                               intptr_t lParam1, intptr_t lParam2) {
  return g_instance.driver.driverProc(dwDriverId, hDriver, wMessage, lParam1, lParam2);
}

KESTREL_API uint16_t RotorMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1,
                                  uintptr_t lParam2) {
  return g_instance.driver.rotorMessage(wUnit, wMsg, lParam1, lParam2);
}

KESTREL_API uint16_t RadioMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1,
                                  uintptr_t lParam2, uintptr_t lParam3) {
  return g_instance.driver.radioMessage(wUnit, wMsg, lParam1, lParam2, lParam3);
}

KESTREL_API void TrackerTick(uint32_t, uint32_t, uintptr_t dwUser, uintptr_t, uintptr_t) {
  g_instance.driver.trackerTick(static_cast<uint32_t>(dwUser));
}

// Runs the set-up dialog over hDlg (a QWidget* or null) as DRV_CONFIGURE does.
KESTREL_API intptr_t ConfigDlgProc(void* hDlg, uint32_t, uintptr_t, intptr_t) {
  return g_instance.driver.driverProc(0, 0, DRV_CONFIGURE, reinterpret_cast<intptr_t>(hDlg), 0);
}

KESTREL_API int WEP(int) { return 1; }

KESTREL_API int KestrelTestUsesEmulatedCard(void) {
  return g_instance.driver.usesEmulatedCard() ? 1 : 0;
}

KESTREL_API int KestrelTestChannelData(int channel, uint8_t* buffer, int capacity) {
  EmulatedCard* card = emulated();
  if (!card || channel < 0 || channel > 1) return -1;
  auto data = card->channel(channel).data;
  if (buffer && capacity > 0 && !data.empty())
    std::memcpy(buffer, data.data(), std::min<std::size_t>(data.size(), static_cast<std::size_t>(capacity)));
  return static_cast<int>(data.size());
}

KESTREL_API void KestrelTestClearChannel(int channel) {
  if (EmulatedCard* card = emulated()) card->clearChannel(channel);
}

KESTREL_API int KestrelTestRotorRaw(int axis) {
  EmulatedCard* card = emulated();
  Axis a;
  if (!card || !axisOf(axis, a)) return -1;
  return static_cast<int>(card->rotorRaw(a) + 0.5);
}

KESTREL_API void KestrelTestSetRotorRaw(int axis, int raw) {
  EmulatedCard* card = emulated();
  Axis a;
  if (card && axisOf(axis, a)) card->setRotorRaw(a, raw);
}

KESTREL_API void KestrelTestSetStalled(int axis, int stalled) {
  EmulatedCard* card = emulated();
  Axis a;
  if (card && axisOf(axis, a)) card->setStalled(a, stalled != 0);
}

KESTREL_API int KestrelTestLatch(void) {
  EmulatedCard* card = emulated();
  return card ? card->latch() : -1;
}

}  // extern "C"
