// SPDX-License-Identifier: GPL-3.0-or-later
// A second program on the same driver: opens rotor and radio to command
// them, sets what its arguments say (azimuth elevation rx tx), prints
// "ready" and holds everything until its stdin ends.
#include <corvan/skybus/skybus.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  uint16_t rotor = 0, radio = 0;
  if (RotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &rotor) != 0) return 3;
  if (RotorSetPosition(rotor, static_cast<uint16_t>(std::atoi(argv[1])), static_cast<uint16_t>(std::atoi(argv[2])), 0) != 0)
    return 4;
  if (RadioOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &radio) != 0) return 5;
  if (RadioSetFrequency(radio, std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10), 0) != 0)
    return 6;
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
