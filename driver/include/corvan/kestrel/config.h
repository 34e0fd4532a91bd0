// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's settings file kestrel.ini in the config folder: the card's
// address and skews, the rotor calibration and park position, the two serial
// channels and the four radio slots. Read at library load; the set-up
// dialogs change a Config and write it back with the functions below.
#pragma once

#include <corvan/platform/profile.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::kestrel {

inline constexpr const char* kSetupSection = "ZIZ Setup";
inline constexpr std::uint16_t kDefaultBase = 0x3E0;

// All values 16-bit signed, as stored.
struct Calibration {
  std::int16_t azimDegLf = 180;  // azimuth at the left end stop
  std::int16_t azimDecLf = 0;    // A/D value there
  std::int16_t azimDegRt = 180;
  std::int16_t azimDecRt = 255;
  std::int16_t azimDeadBandDec = 3;  // A/D steps
  std::int16_t elevDegDn = 0;
  std::int16_t elevDecDn = 0;
  std::int16_t elevDegUp = 180;
  std::int16_t elevDecUp = 255;
  std::int16_t elevDeadBandDec = 2;
  std::int16_t parkTime = 30;  // seconds after closing, at most 65 used
  std::int16_t parkAzim = 270;
  std::int16_t parkElev = 0;
  bool operator==(const Calibration&) const = default;
};

// [Port A] / [Port B].
struct PortSettings {
  int baud = 4800;  // 300, 1200, 2400, 4800, 9600
  int parity = 1;   // 1 none, 2 odd, 3 even (kept, not applied: parity stays off)
  int dataBits = 8;  // 5..8
  int stopCode = 3;  // 1 one, 2 one and a half, 3 two stop bits
  bool operator==(const PortSettings&) const = default;
};

struct RadioSlot {
  std::string name = "None";  // radio type, the section of its definition; "None" = empty
  int port = 0;               // 0 port A, 1 port B
  std::uint16_t bands = 0;    // high byte transmit bands, low byte receive bands
  bool empty() const;
  bool operator==(const RadioSlot&) const = default;
};

// Which card backend DRV_ENABLE uses: [ZIZ Setup] "Card" = "Auto" (the
// default), "Ports" or "Emulated". Auto takes the ports when they can be
// reached and a card answers there, else the emulated card.
enum class CardBackend { Auto, Ports, Emulated };

// The emulated card's rotor, [Emulated Card]: "AzimSpeed", "ElevSpeed" in
// A/D steps per second, "AzimStart", "ElevStart" in A/D steps.
struct EmulatorSettings {
  int azimSpeed = 5;
  int elevSpeed = 5;
  int azimStart = 128;
  int elevStart = 0;
  bool operator==(const EmulatorSettings&) const = default;
};

struct Config {
  std::uint16_t base = kDefaultBase;  // "Port", hex
  std::int16_t azimSkew = 0;          // degrees added to every reading
  std::int16_t elevSkew = 0;
  Calibration calibration;
  std::array<PortSettings, 2> ports;  // port A, port B
  std::array<RadioSlot, 4> slots;
  CardBackend card = CardBackend::Auto;
  EmulatorSettings emulator;
  bool operator==(const Config&) const = default;
};

// The card's address jumpers give a base from 0x200 to 0x3FC in steps of 4
// (four registers each); below 0x200 lie the machine's own devices (the
// interrupt and DMA controllers, the timer, the clock chip), so the driver
// touches no port at any other base.
inline constexpr std::uint16_t kLowestBase = 0x200;
inline constexpr std::uint16_t kHighestBase = 0x3FC;
constexpr bool cardBaseAllowed(std::uint16_t base) {
  return base >= kLowestBase && base <= kHighestBase && base % 4 == 0;
}

// A hex value read digit by digit (0-9, A-F in either case) up to the first
// other character, kept to 16 bits; an empty text gives def.
std::uint16_t parseHex(std::string_view text, std::uint16_t def);

Config loadConfig(const platform::Profile& ini);

// Writes what the set-up dialog owns: "Port" ("%04X"), "AzimSkew",
// "ElevSkew", both serial channels and the four slots ("Radio%d",
// "Radio%dPort", "Radio%dBands" with "%04X"); a slot named "None" is written
// with port 0 and mask 0. False when the file could not be written.
bool writeSetup(platform::Profile& ini, const Config& config);

// [Port A] and [Port B]: "Baud", "Parity", "DataBits", "StopCode", decimal.
bool writePortSettings(platform::Profile& ini, const std::array<PortSettings, 2>& ports);

// The calibration keys of [ZIZ Setup], decimal.
bool writeCalibration(platform::Profile& ini, const Calibration& calibration);

// The radio types offered in set-up: [Radios] "NumberOfRadios" and
// "Type%d" (up to 39 characters, "Error" when missing).
std::vector<std::string> radioTypes(const platform::Profile& ini);

}  // namespace corvan::kestrel
