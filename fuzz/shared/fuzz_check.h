// SPDX-License-Identifier: GPL-3.0-or-later
// A failed invariant in a fuzz target: stop loudly so libFuzzer (or the
// replay) reports the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                               \
  do {                                                                 \
    if (!(cond)) {                                                     \
      std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                    \
    }                                                                  \
  } while (0)
