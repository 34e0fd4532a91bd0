// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port to the TNC: opening it, putting the TNC into KISS mode and
// taking it out again with a timed sequence before the port closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvan::engine {

struct Engine;
struct EngineSettings;

// The port configuration as a DCB would hold it.
struct Dcb {
  std::uint16_t baudRate = 9600;
  std::uint8_t byteSize = 8;
  std::uint8_t parity = 0;
  std::uint8_t stopBits = 0;  // 0 one, 1 one and a half, 2 two
  bool fBinary = true;
  bool fOutxCtsFlow = false;
  bool fOutxDsrFlow = false;
  bool fDtrDisable = false;
  bool fOutX = false;
  bool fInX = false;
  bool fRtsflow = true;       // RTS raised while the receive queue has room
  std::uint16_t xonLim = 512;
  std::uint16_t xoffLim = 0;  // RxBuffer - 512
  std::uint8_t evtChar = 0xC0;
};

Dcb buildDcb(const EngineSettings& settings);

// Writes bytes to the port (nothing when it is closed); the count taken.
std::size_t writePort(Engine& engine, std::span<const std::uint8_t> bytes);
std::size_t writePort(Engine& engine, std::string_view text);

// Open port: 1 when the port was opened, configured and the TNC set-up
// started; 0 after "Unable to initialise communications port.", and then,
// inside a session, the port is tried again as after a loss.
int openPort(Engine& engine);

// Set up TNC: TAVO.TNC, the type's KISS-entry bytes, the link reset, then
// timer 105 (or the ready steps at once when it cannot be started). True
// when nothing was sent to the TNC (a plain KISS TNC without TAVO.TNC): the
// caller runs the ready steps at once instead of waiting 5 s.
bool setupTnc(Engine& engine);

// The port's device went away (a closed TCP connection, a hung-up pty, an
// unplugged adapter): the port is let go and, while the session lasts, opened
// again after 1 s, 2 s, 4 s ... up to 60 s apart, one log line per try. When
// it opens the TNC is set up again and the session carries on.
void portLost(Engine& engine);

// Timer 120: one more try at the lost port.
void onReopenTimer(Engine& engine);

// Timer 105: full duplex, TX delay and tail, the SMACK probe.
void onTncReady(Engine& engine);

// Leave KISS: notifications off, full duplex off, then the type's timed
// sequence ending with timer 111. Does nothing while one already runs.
void leaveKiss(Engine& engine);

// Timers 108-113; false for other ids.
bool onSerialTimer(Engine& engine, int timerId);

// CloseComm (output still queued is handed to the device first).
void closePort(Engine& engine);

// The KISS command frames.
inline constexpr std::uint8_t kFullDuplexOnSetup[] = {0xC0, 0xC0, 0x05, 0x01, 0xC0};
inline constexpr std::uint8_t kFullDuplexOn[] = {0xC0, 0x05, 0x01, 0xC0};
inline constexpr std::uint8_t kFullDuplexOff[] = {0xC0, 0x05, 0x00, 0xC0};
inline constexpr std::uint8_t kLeaveKissFrame[] = {0xC0, 0xFF, 0xC0, 0x0D};

}  // namespace corvan::engine
