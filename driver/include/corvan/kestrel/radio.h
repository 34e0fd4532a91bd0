// SPDX-License-Identifier: GPL-3.0-or-later
// Radio control: programs the card's two serial channels, chooses the
// transmit and receive radio by band, and turns frequencies and modes into
// the bytes of each radio's macros. Only sends; nothing is read back from
// the radios. Like the rotor, called with the driver's mutex held.
#pragma once

#include <corvan/kestrel/card.h>
#include <corvan/kestrel/config.h>
#include <corvan/kestrel/macro.h>
#include <corvan/kestrel/number_format.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvan::kestrel {

inline constexpr int kReadyPolls = 6000;  // status reads before a byte is written anyway
inline constexpr std::uint16_t kDefaultBandMask = 0x0102;  // transmit 144 MHz, receive 430 MHz

// Mode macros in the order FM, NFM, USB, LSB, CW, NCW.
inline constexpr int kModeCount = 6;
// The index of a mode code; nullopt for codes that send nothing (unknown
// codes, and any code with bits above the low 16).
std::optional<int> modeIndex(std::uint32_t mode);

// A radio type's compiled definition.
struct RadioDefinition {
  NumberFormat format = NumberFormat::None;
  Macro open, close, freqTx, freqRx;
  MacroSuffixes suffixes;
  std::array<Macro, kModeCount> modeTx, modeRx;
};

// Compiles every macro of a definition section.
RadioDefinition compileDefinition(const MacroLookup& lookup);

// The value of key in section, empty when missing.
using DefinitionSource = std::function<std::string(std::string_view section, std::string_view key)>;

// The mode bytes of a channel: stop bits, data bits, asynchronous x16; and
// 0x30 + the baud code. Parity stays off.
std::uint8_t channelMode1(const PortSettings& s);
std::uint8_t channelMode2(const PortSettings& s);

class Radio {
 public:
  explicit Radio(Card& card) : m_card(card) {}

  // DRV_ENABLE: programs port A and port B; frequencies and modes 0, no radio chosen.
  void enable(std::uint16_t base, const std::array<PortSettings, 2>& ports);

  // RADIO_OPEN: re-reads the slots' definitions, chooses the radios and sends
  // their "Open" macros. 0, or 11 (nothing sent) when a band has no radio.
  std::uint16_t open(std::uint16_t bandMask, const std::array<RadioSlot, 4>& slots,
                     const DefinitionSource& source);
  // The operations below write nothing and answer 11 until an open has
  // succeeded; after that 0.
  std::uint16_t close();
  std::uint16_t setFrequency(std::uint32_t rxHz, std::uint32_t txHz);
  std::uint16_t setMode(std::uint32_t rxMode, std::uint32_t txMode);

  std::uint32_t rxFrequency() const { return m_rx.frequency; }
  std::uint32_t txFrequency() const { return m_tx.frequency; }
  std::uint32_t rxMode() const { return m_rxMode; }
  std::uint32_t txMode() const { return m_txMode; }
  // The chosen slots (0-based), -1 when none.
  int txSlot() const { return m_tx.slot; }
  int rxSlot() const { return m_rx.slot; }

 private:
  struct Selection {
    int slot = -1;
    std::uint16_t address = 0;
    std::uint32_t frequency = 0;
  };
  void sendByte(std::uint16_t address, std::uint8_t b);
  void send(std::uint16_t address, std::span<const std::uint8_t> bytes);
  bool chosen() const { return m_tx.slot >= 0 && m_rx.slot >= 0; }

  Card& m_card;
  std::uint16_t m_base = kDefaultBase;
  std::array<RadioDefinition, 4> m_defs;
  Selection m_tx, m_rx;
  std::uint32_t m_txMode = 0, m_rxMode = 0;
};

}  // namespace corvan::kestrel
