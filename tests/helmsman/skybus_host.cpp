// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same driver: watches the rotor (so that it hosts
// the driver for the user), prints "ready" and holds on until its stdin ends.
#include <corvan/skybus/skybus.h>

#include <cstdio>

int main() {
  uint16_t rotor = 0;
  if (RotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &rotor) != SKYBUS_OK) return 3;
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return RotorClose(rotor) == SKYBUS_OK ? 0 : 4;
}
