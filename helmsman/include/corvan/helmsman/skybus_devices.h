// SPDX-License-Identifier: GPL-3.0-or-later
// The rotor and the radio through libskybus, which loads whichever driver
// skybus.ini names (the card driver, the hamlib driver, ...).
#pragma once

#include <corvan/helmsman/devices.h>

#include <cstdint>
#include <string>

namespace corvan::helmsman {

class SkybusRotor final : public Rotor {
 public:
  ~SkybusRotor() override { close(); }
  bool open() override;
  bool setPosition(int azimuth, int elevation) override;
  bool position(int& azimuth, int& elevation) override;
  void close() override;
  std::string where() override;
  std::string why() override;
  // Why the last open failed (Skybus's own words), empty when it did not.
  const std::string& lastError() const { return m_error; }

 private:
  std::uint16_t m_handle = 0;
  std::string m_error;
};

class SkybusRadio final : public Radio {
 public:
  ~SkybusRadio() override { close(); }
  bool open(std::uint32_t bands) override;
  bool setFrequency(std::uint32_t receiveHz, std::uint32_t transmitHz) override;
  void close() override;
  std::string where() override;
  std::string why() override;
  const std::string& lastError() const { return m_error; }

 private:
  std::uint16_t m_handle = 0;
  std::string m_error;
};

}  // namespace corvan::helmsman
