// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/telemetry.h"

#include <cstdio>

#include "core/engine.h"
#include "core/time_text.h"
#include "link/kiss.h"

namespace corvan::engine {

namespace {

std::uint32_t le32(std::span<const std::uint8_t> b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The satellite's time against the PC's: within 90 s the PC clock is set.
void considerClock(Engine& engine, const ReceivedFrame& f) {
  if (f.bytes.size() < 16 + 4) return;
  const std::uint32_t satellite = le32(f.bytes.subspan(16, 4));
  const std::uint32_t now = engine.now();
  const std::int64_t difference = static_cast<std::int64_t>(satellite) - static_cast<std::int64_t>(now);
  if (difference > 90 || difference < -90) {
    engine.log(kRed, "The time difference is too great.");
    engine.log(kRed, "Your PCs time will not be updated.");
    engine.log(kRed, "Satellite Time [" + clockText(satellite) + "]");
    engine.log(kRed, "Your PCs Time  [" + clockText(now) + "]");
    return;
  }
  if (!engine.host.setSystemClock(satellite)) {
    // Setting the clock needs privilege; say so rather than claim success.
    engine.log(kRed, "The time could not be updated [" + clockText(satellite) + "]");
    return;
  }
  engine.log(kBlack, "The time has been updated [" + clockText(satellite) + "]");
  engine.host.broadcastTimeChange();
}

}  // namespace

void onTelemetry(Engine& engine, const ReceivedFrame& f) {
  if (!engine.ax25.clockSeen) {
    engine.ax25.clockSeen = true;
    if (engine.settings.useClock) considerClock(engine, f);
  }
  engine.services.publishTelemetry(engine, f);
  // Record by record to the disk: a crash loses no more than the frame in hand.
  if (engine.ax25.telemetryLog) {
    writeKissRecord(engine.ax25.telemetryLog, f.bytes);
    std::fflush(engine.ax25.telemetryLog);
  }
}

void writeKissRecord(std::FILE* file, std::span<const std::uint8_t> frame) {
  std::fputc(0xC0, file);
  std::fputc(0x00, file);
  for (std::uint8_t b : frame) {
    std::uint8_t escaped[2];
    std::fwrite(escaped, 1, escapeKissByte(b, escaped), file);
  }
  std::fputc(0xC0, file);
}

bool openTelemetryLog(Engine& engine, const char* mode, bool utc) {
  closeTelemetryLog(engine);
  engine.ax25.telemetryLogName = logFileName(engine.now(), "TLM", utc);
  engine.ax25.telemetryLogUtc = utc;
  engine.ax25.telemetryLog = std::fopen(engine.ax25.telemetryLogName.c_str(), mode);
  return engine.ax25.telemetryLog != nullptr;
}

void closeTelemetryLog(Engine& engine) {
  if (engine.ax25.telemetryLog) std::fclose(engine.ax25.telemetryLog);
  engine.ax25.telemetryLog = nullptr;
}

}  // namespace corvan::engine
