// SPDX-License-Identifier: GPL-3.0-or-later
// Telemetry frames (TLM from the satellite's BBS call): the satellite's clock
// (considered once per run), the DDE service and the telemetry log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace corvan::engine {

struct Engine;
struct ReceivedFrame;

void onTelemetry(Engine& engine, const ReceivedFrame& frame);

// A frame as one KISS record of the telemetry log: C0 00, the frame with DB
// and C0 escaped, C0.
void writeKissRecord(std::FILE* file, std::span<const std::uint8_t> frame);

bool openTelemetryLog(Engine& engine, const char* mode, bool utc);
void closeTelemetryLog(Engine& engine);

}  // namespace corvan::engine
