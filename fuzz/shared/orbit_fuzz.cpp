// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the element-set readers and the orbit model: any text read as
// two-line sets, and the same bytes read as a keps store, must give either no
// elements or a model whose states are finite wherever it reports success.
#include <corvan/shared/keps_store.h>
#include <corvan/shared/sgp4.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_check.h"

namespace {

void exercise(const corvan::shared::OrbitalElements& e) {
  FUZZ_CHECK(corvan::shared::plausibleElements(e));
  const auto model = corvan::shared::Sgp4::create(e);
  if (!model) return;
  for (double minutes : {0.0, -1440.0, 90.0, 10080.0, 525960.0}) {
    corvan::shared::Sgp4Error error{};
    const auto sv = model->propagate(minutes, &error);
    FUZZ_CHECK(sv.has_value() == (error == corvan::shared::Sgp4Error::None));
    if (!sv) continue;
    for (int i = 0; i < 3; ++i) FUZZ_CHECK(std::isfinite(sv->position[i]) && std::isfinite(sv->velocity[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvan::shared;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& e : parseTwoLineText(text)) exercise(e);
  const KepsStore store = decodeKepsStore(std::span<const std::uint8_t>(data, size));
  for (const auto& record : store)
    if (auto e = elementsFromKepsRecord(record)) exercise(*e);
  return 0;
}
