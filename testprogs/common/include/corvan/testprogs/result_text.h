// SPDX-License-Identifier: GPL-3.0-or-later
// What a test program says about a non-zero result of a Skybus call.
#pragma once

#include <corvan/skybus/skybus.h>

#include <QString>

#include <cstdint>

namespace corvan::testprogs {

// Skybus's own "no driver, no handle" results: there is nothing to show.
inline bool noDriver(std::uint16_t result) { return result >= SKYBUS_NO_DRIVER && result <= SKYBUS_BAD_POINTER; }

// A rotor position call's result with bits other than the stall bits.
inline bool rotorFailed(std::uint16_t result) { return (result & ~0x3000u) != 0; }

// "No driver", the meaning of a device's error, or the bare number.
inline QString resultText(std::uint16_t result) {
  if (noDriver(result)) return QStringLiteral("No driver");
  if (result == SKYBUS_DEVICE_DOWN) return QStringLiteral("no answer from its controller");
  if (result == SKYBUS_DEVICE_GARBLED) return QStringLiteral("garbled answer from its controller");
  if ((result & 0xFF00) == SKYBUS_DEVICE_REFUSED)
    return QStringLiteral("its controller refused (error -%1)").arg(result & 0xFF);
  if (result == 2) return QStringLiteral("no such unit");
  if (result == 11) return QStringLiteral("not supported by the driver");
  if (result == SKYBUS_NOT_AVAILABLE) return QStringLiteral("not open");
  return QString::asprintf("error %04x", result);
}

// The caption with the mark of a driver that runs on its emulated card.
inline QString titleFor(const char* caption, bool emulated) {
  const QString c = QString::fromLatin1(caption);
  return emulated ? c + QStringLiteral(" (Emulated)") : c;
}

}  // namespace corvan::testprogs
