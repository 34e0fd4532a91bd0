// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the radio macro compiler and the radio side behind it with a
// hostile radio definition: the input is the definition section, one
// "Key=Value" per line (keys without case, first match wins, values cut to
// 127 characters, as the settings file is read). Every macro must stay
// within its 128 bytes and compiling must end.
#include <corvan/kestrel/emulated_card.h>
#include <corvan/kestrel/radio.h>

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace corvan::kestrel;

namespace {

std::vector<std::pair<std::string, std::string>> parseSection(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> keys;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    keys.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1, 127)));
  }
  return keys;
}

void checkMacro(const Macro& m) {
  if (m.count > kMacroMax) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto keys = parseSection(input);
  auto value = [&keys](std::string_view section, std::string_view key) -> std::string {
    (void)section;
    for (const auto& [k, v] : keys)
      if (k.size() == key.size() && strncasecmp(k.data(), key.data(), key.size()) == 0) return v;
    return {};
  };

  RadioDefinition d = compileDefinition([&](std::string_view key) { return value("", key); });
  for (const Macro* m : {&d.open, &d.close, &d.freqTx, &d.freqRx, &d.suffixes.rx, &d.suffixes.tx})
    checkMacro(*m);
  for (int i = 0; i < kModeCount; ++i) {
    checkMacro(d.modeTx[i]);
    checkMacro(d.modeRx[i]);
  }

  // The same definition through the radio side on the emulated card.
  EmulatedCard card([] { return std::uint64_t{0}; });
  std::string error;
  card.open(0x3E0, error);
  Radio radio(card);
  radio.enable(0x3E0, {});
  std::array<RadioSlot, 4> slots{};
  slots[0] = RadioSlot{"Fuzz", 0, 0x0F0F};
  std::uint32_t f = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) f = f << 8 | data[i];
  if (radio.open(static_cast<std::uint16_t>(f), slots, value) == 0) {
    radio.setFrequency(f, ~f);
    radio.setMode(f & 0x1FFF, 0x1008);
    radio.close();
  }
  // Open, two frequencies with suffixes, two modes and close: a bounded amount.
  if (card.channel(0).data.size() > 8 * kMacroMax + 2 * 11) std::abort();
  return 0;
}
