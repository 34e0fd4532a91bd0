// SPDX-License-Identifier: GPL-3.0-or-later
// web_bench_station DIR: the 10,000-entry station for the whole-process
// figures of scripts/bench.sh (corvan-web serving it, timed with curl).
#include <cstdio>

#include "bench_station.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_bench_station DIR\n");
    return 2;
  }
  std::printf("%s\n", corvan::web::bench::writeBenchStation(argv[1]).c_str());
  return 0;
}
