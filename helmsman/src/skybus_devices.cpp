// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/helmsman/skybus_devices.h>

#include <corvan/skybus/skybus.h>

#include <cstdio>

namespace corvan::helmsman {

namespace {

// Wraps the Skybus rotor and radio calls in two small classes that answer true or false and keep a
// text for the failure. A handle of 0 means not open: open does nothing when a handle is held, and
// the commands fail without one. The reason for a failed open is stored in m_error and serves as
// the fallback when the device has no text of its own.
std::string failure(std::uint16_t result) {
  char buf[256];
  const int n = SkybusLastError(buf, sizeof buf);
  if (n > 0) return buf;
  std::snprintf(buf, sizeof buf, "result %04x", result);
  return buf;
}

// Takes the handle an open call gave, or its failure's text.
bool opened(std::uint16_t result, std::uint16_t handle, std::uint16_t& into, std::string& error) {
  // A zero handle is a failure even with an OK result, since zero stored in m_handle would read as
  // not open.
  if (result != SKYBUS_OK || handle == 0) {
    error = failure(result);
    return false;
  }
  // Cleared on success, so that why() does not give the reason of an earlier failed open.
  error.clear();
  into = handle;
  return true;
}

std::string deviceText(int device, int what) {
  char buf[256];
  SkybusDeviceText(device, 0, what, buf, sizeof buf);
  return buf;
}

// The driver's reason, else Skybus's (a driver it could not load), else the result code.
std::string reason(int device, const std::string& openError) {
  std::string why = deviceText(device, SKYBUS_TEXT_WHY);
  return why.empty() ? openError : why;
}

// A rotor's result is the driver's status word: stall bits are news, not a
// refusal.
bool rotorAccepted(std::uint16_t result) { return result == SKYBUS_OK || (result & ~0x3000u) == 0; }

}  // namespace

// Can be called again while open; the handle in use is kept and not leaked by a second RotorOpen.
bool SkybusRotor::open() {
  if (m_handle != 0) return true;
  std::uint16_t handle = 0;
  const std::uint16_t r = RotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &handle);
  return opened(r, handle, m_handle, m_error);
}

bool SkybusRotor::setPosition(int azimuth, int elevation) {
  if (m_handle == 0) return false;
  return rotorAccepted(
      RotorSetPosition(m_handle, static_cast<std::uint16_t>(azimuth), static_cast<std::uint16_t>(elevation), 0));
}

bool SkybusRotor::position(int& azimuth, int& elevation) {
  if (m_handle == 0) return false;
  std::uint16_t az = 0, el = 0;
  // Stall bits alone, such as 0x1000, still let the reading through. On failure the caller's
  // azimuth and elevation are left as they were, because the call fills locals first.
  if (!rotorAccepted(RotorGetPosition(m_handle, &az, &el))) return false;
  azimuth = az;
  elevation = el;
  return true;
}

// The handle is zeroed, so a second close does nothing and open can be tried afresh.
void SkybusRotor::close() {
  if (m_handle != 0) RotorClose(m_handle);
  m_handle = 0;
}

std::string SkybusRotor::where() { return deviceText(SKYBUS_ROTOR, SKYBUS_TEXT_WHERE); }
std::string SkybusRotor::why() { return reason(SKYBUS_ROTOR, m_error); }
std::string SkybusRadio::where() { return deviceText(SKYBUS_RADIO, SKYBUS_TEXT_WHERE); }
std::string SkybusRadio::why() { return reason(SKYBUS_RADIO, m_error); }

bool SkybusRadio::open(std::uint32_t bands) {
  if (m_handle != 0) return true;
  std::uint16_t handle = 0;
  const std::uint16_t r = RadioOpen(SKYBUS_MODE_CONTROL, bands, 0, 0, &handle);
  return opened(r, handle, m_handle, m_error);
}

bool SkybusRadio::setFrequency(std::uint32_t receiveHz, std::uint32_t transmitHz) {
  if (m_handle == 0) return false;
  // Only a plain OK counts here; the stall bits forgiven for the rotor have no place in a radio's
  // result.
  return RadioSetFrequency(m_handle, receiveHz, transmitHz, 0) == SKYBUS_OK;
}

void SkybusRadio::close() {
  if (m_handle != 0) RadioClose(m_handle);
  m_handle = 0;
}

}  // namespace corvan::helmsman
