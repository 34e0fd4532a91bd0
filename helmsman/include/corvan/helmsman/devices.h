// SPDX-License-Identifier: GPL-3.0-or-later
// What Helmsman drives: the antenna rotor, the radio, and the engine, as
// small interfaces, so that tests put in-memory stand-ins in their place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvan::helmsman {

class Rotor {
 public:
  virtual ~Rotor() = default;
  // Takes control of the rotor; false when it cannot be had.
  virtual bool open() = 0;
  // Whole degrees from north: azimuth within the rotor's range (below 0 or
  // past 359 on an overlap rotor), elevation 0..90 (up to 180 flipped over).
  virtual bool setPosition(int azimuth, int elevation) = 0;
  // Where the rotor stands now, whole degrees; false when it cannot say.
  virtual bool position(int& azimuth, int& elevation) = 0;
  virtual void close() = 0;
  // For messages: where the device is reached ("127.0.0.1:4533"), and why
  // its last call failed; empty when the driver does not say.
  virtual std::string where() { return {}; }
  virtual std::string why() { return {}; }
};

class Radio {
 public:
  virtual ~Radio() = default;
  // bands: the driver's band mask (high byte transmit, low byte receive; 0 = default).
  virtual bool open(std::uint32_t bands) = 0;
  // Hz.
  virtual bool setFrequency(std::uint32_t receiveHz, std::uint32_t transmitHz) = 0;
  virtual void close() = 0;
  virtual std::string where() { return {}; }
  virtual std::string why() { return {}; }
};

// The protocol engine's satellite selection.
class EngineLink {
 public:
  virtual ~EngineLink() = default;
  // The engine's current satellite number, 0 for none, -1 when no engine runs.
  virtual int currentSatellite() = 0;
  // Asks the engine to change to [Satellite n]; false when no engine runs.
  virtual bool changeSatellite(int satellite) = 0;
};

enum class LogLevel { Progress, Notice, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void log(LogLevel level, std::string_view text) = 0;
};

}  // namespace corvan::helmsman
