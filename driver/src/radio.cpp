// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/radio.h>

namespace corvan::kestrel {

namespace {
// Programs the card's two serial channels and sends radios the byte strings compiled from their
// definitions. enable() comes first, as it sets the base address and line settings; open() then
// compiles the four slots and picks one radio to transmit and one to receive, possibly the same.
// setFrequency(), setMode() and close() send the chosen radios' macros byte by byte through
// sendByte(), or return kUnsupported when chosen() is false.
constexpr const char* kModeNames[kModeCount] = {"FM", "NFM", "USB", "LSB", "CW", "NCW"};
constexpr std::uint16_t kUnsupported = 11;
}  // namespace

// The result indexes kModeNames and the modeTx and modeRx arrays, so the numbers must follow that
// table's order. Only exact values match: 0x0003 gives nullopt, and setMode() then sends nothing
// for that side.
std::optional<int> modeIndex(std::uint32_t mode) {
  switch (mode) {
    case 0x0001: return 0;
    case 0x1001: return 1;
    case 0x0002: return 2;
    case 0x0004: return 3;
    case 0x0008: return 4;
    case 0x1008: return 5;
    default: return std::nullopt;
  }
}

RadioDefinition compileDefinition(const MacroLookup& lookup) {
  RadioDefinition d;
  d.format = parseNumberFormat(lookup("Frequency"));
  // All macros of a definition share d.suffixes, so the order matters: a !RX or !TX in a later
  // macro replaces the suffix set by an earlier one.
  d.open = compileMacro("Open", lookup, d.suffixes);
  d.close = compileMacro("Close", lookup, d.suffixes);
  d.freqTx = compileMacro("FreqTX", lookup, d.suffixes);
  d.freqRx = compileMacro("FreqRX", lookup, d.suffixes);
  for (int i = 0; i < kModeCount; ++i) {
    d.modeTx[i] = compileMacro(std::string("ModeTX") + kModeNames[i], lookup, d.suffixes);
    d.modeRx[i] = compileMacro(std::string("ModeRX") + kModeNames[i], lookup, d.suffixes);
  }
  return d;
}

// Example: 8 data bits with stopCode 1 give 0x02 | 0x40 | 0x0C = 0x4E.
std::uint8_t channelMode1(const PortSettings& s) {
  std::uint8_t v = 0x02;  // asynchronous, clock x16
  switch (s.stopCode) {
    case 1: v |= 0x40; break;
    case 2: v |= 0x80; break;
    case 3: v |= 0xC0; break;
    default: break;
  }
  switch (s.dataBits) {
    case 6: v |= 0x04; break;
    case 7: v |= 0x08; break;
    case 8: v |= 0x0C; break;
    default: break;  // 5 bits, and anything unknown
  }
  return v;
}

// Example: 9600 baud gives 0x3E; a rate not listed gives 0x30.
std::uint8_t channelMode2(const PortSettings& s) {
  std::uint8_t code = 0x0;
  switch (s.baud) {
    case 300: code = 0x5; break;
    case 1200: code = 0x7; break;
    case 2400: code = 0xA; break;
    case 4800: code = 0xC; break;
    case 9600: code = 0xE; break;
    default: break;
  }
  return static_cast<std::uint8_t>(0x30 | code);
}

void Radio::enable(std::uint16_t base, const std::array<PortSettings, 2>& ports) {
  m_base = base;
  const std::uint16_t select = base + kSelectRegister;
  for (int p = 0; p < 2; ++p) {
    const std::uint16_t ch = base + kChannelA + p;
    m_card.out(select, kSelectCommand);
    // Turns the transmitter off while the mode registers are rewritten.
    m_card.out(ch, 0x00);
    m_card.in(ch);  // reading the command register resets the mode register pointer
    m_card.out(select, kSelectMode);
    // The mode pointer moves on after this write, so the next one to the same address lands in the
    // second mode register.
    m_card.out(ch, channelMode1(ports[p]));
    m_card.out(select, kSelectMode);
    m_card.out(ch, channelMode2(ports[p]));
    m_card.out(select, kSelectCommand);
    m_card.out(ch, 0x11);  // transmitter on, error flags reset; receiver off
  }
  m_tx = m_rx = Selection{};
  m_txMode = m_rxMode = 0;
}

void Radio::sendByte(std::uint16_t address, std::uint8_t b) {
  m_card.out(m_base + kSelectRegister, kSelectStatus);
  for (int i = 0; i < kReadyPolls; ++i)
    if (m_card.in(address) & 0x01) break;  // transmitter ready
  // Status and data share one address, so the selection must change back before the byte goes out.
  // The wait above is bounded and the byte is sent even if ready never shows, so a dead channel
  // causes delay but no hang.
  m_card.out(m_base + kSelectRegister, kSelectData);
  m_card.out(address, b);
}

void Radio::send(std::uint16_t address, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) sendByte(address, b);
}

std::uint16_t Radio::open(std::uint16_t bandMask, const std::array<RadioSlot, 4>& slots,
                          const DefinitionSource& source) {
  if (bandMask == 0) bandMask = kDefaultBandMask;
  for (int i = 0; i < 4; ++i) {
    if (slots[i].empty()) {
      m_defs[i] = RadioDefinition{};
      continue;
    }
    const std::string section = slots[i].name;
    m_defs[i] = compileDefinition([&](std::string_view key) { return source(section, key); });
  }

  // An empty slot never serves a band, whatever mask a hand-edited file gives it.
  int tx = -1, rx = -1;
  // The lowest matching slot wins. The high byte of the masks decides transmit and the low byte
  // receive: for band mask 0x0402, a slot with 0x0400 transmits and one with 0x0002 receives.
  for (int i = 0; i < 4 && tx < 0; ++i)
    if (!slots[i].empty() && (slots[i].bands & bandMask & 0xFF00)) tx = i;
  for (int i = 0; i < 4 && rx < 0; ++i)
    if (!slots[i].empty() && (slots[i].bands & bandMask & 0x00FF)) rx = i;
  if (tx < 0 || rx < 0) {
    // Both directions are required; a lone match is dropped and nothing is sent.
    m_tx.slot = m_rx.slot = -1;
    return kUnsupported;
  }
  auto address = [&](int slot) {
    return static_cast<std::uint16_t>(m_base + (slots[slot].port == 1 ? kChannelB : kChannelA));
  };
  m_tx.slot = tx;
  m_tx.address = address(tx);
  m_rx.slot = rx;
  m_rx.address = address(rx);

  send(m_tx.address, m_defs[tx].open.view());
  // A radio that serves both directions gets its opening bytes once.
  if (rx != tx) send(m_rx.address, m_defs[rx].open.view());
  return 0;
}

std::uint16_t Radio::close() {
  if (!chosen()) return kUnsupported;
  // Only frequencies and modes are reset; the slots stay as chosen.
  m_tx.frequency = m_rx.frequency = 0;
  m_txMode = m_rxMode = 0;
  send(m_tx.address, m_defs[m_tx.slot].close.view());
  if (m_rx.slot != m_tx.slot) send(m_rx.address, m_defs[m_rx.slot].close.view());
  return 0;
}

std::uint16_t Radio::setFrequency(std::uint32_t rxHz, std::uint32_t txHz) {
  if (!chosen()) return kUnsupported;
  m_rx.frequency = rxHz;
  m_tx.frequency = txHz;
  const RadioDefinition& t = m_defs[m_tx.slot];
  send(m_tx.address, t.freqTx.view());
  // The digits go between prefix and suffix. For 435 MHz, BCD5I sends 00 00 00 35 04, lowest
  // digits first.
  send(m_tx.address, formatFrequency(t.format, txHz).view());
  send(m_tx.address, t.suffixes.tx.view());
  const RadioDefinition& r = m_defs[m_rx.slot];
  send(m_rx.address, r.freqRx.view());
  send(m_rx.address, formatFrequency(r.format, rxHz).view());
  send(m_rx.address, r.suffixes.rx.view());
  return 0;
}

std::uint16_t Radio::setMode(std::uint32_t rxMode, std::uint32_t txMode) {
  if (!chosen()) return kUnsupported;
  m_rxMode = rxMode;
  m_txMode = txMode;
  if (auto i = modeIndex(txMode)) send(m_tx.address, m_defs[m_tx.slot].modeTx[*i].view());
  if (auto i = modeIndex(rxMode)) send(m_rx.address, m_defs[m_rx.slot].modeRx[*i].view());
  return 0;
}

}  // namespace corvan::kestrel
