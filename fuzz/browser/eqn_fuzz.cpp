// SPDX-License-Identifier: GPL-3.0-or-later
// CABINET.EQN over arbitrary text: at most 20 views, names of at most 40
// characters, and every view's equation evaluates without fault.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/equation_views.h"

using namespace corvan::browser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = readEquationViews(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.views.size() > kEquationViewSlots) std::abort();
  DirectoryEntry e;
  e.source = "G0ABC";
  e.title = "Weekly keps";
  e.fileSize = 60000;
  e.percent = 50;
  for (const auto& v : read.views) {
    if (v.name.size() > kViewNameChars) std::abort();
    const auto values = browserEquationValues(e, 0x99);
    (void)corvan::shared::EvaluateEquation(v.equation, values);
  }
  return 0;
}
