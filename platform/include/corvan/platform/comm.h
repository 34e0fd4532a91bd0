// SPDX-License-Identifier: GPL-3.0-or-later
// Comm ports in place of the Windows communications driver (OpenComm and
// friends).
//
// "COM<n>" is looked up in [Ports] of CORVAN.INI: a tty or pty path, or
// "tcp:HOST:PORT" for a KISS TNC over TCP (software TNCs listen on 8001).
// Without an entry COM<n> is /dev/ttyS<n-1>. Reads from the device are done in
// bulk into the receive queue; the consumer takes bytes in any amount. The
// receive queue never overflows: when it is full the device is not read, and
// the kernel's buffer (or TCP) holds the rest. A tty is opened exclusively
// (a second open gives CommError::Open).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::platform {

struct CommSettings {
  std::uint32_t baud = 9600;
  int byteSize = 8;     // always 8 here
  int parity = 0;       // 0 none
  int stopBits = 0;     // 0 = one, 1 = one and a half (taken as two), 2 = two
  bool rtsFlow = false; // RTS/CTS hardware flow control (CRTSCTS: both directions,
                        // as Linux has no receive-only RTS handshake)
};

// Error codes in the manner of OpenComm's negative results.
enum class CommError { None = 0, BadId = -1, NotOpen = -2, Open = -3, NoDevice = -4, Memory = -5 };

class CommPort {
 public:
  virtual ~CommPort() = default;
  // Applies speed, stop bits and flow control (SetCommState). False on failure.
  virtual bool configure(const CommSettings& settings) = 0;
  // Queues bytes for output, all of them or none: returns size, or 0 when
  // the transmit queue has no room for them all (a frame is never cut);
  // -1 on a broken device.
  virtual int write(const std::uint8_t* data, std::size_t size) = 0;
  // Takes up to max bytes from the receive queue without blocking (reading the
  // device first when the queue is empty). 0 when nothing is there, -1 when the
  // device has gone away.
  virtual int read(std::uint8_t* out, std::size_t max) = 0;
  // Bytes still waiting to go out (GetCommError's cbOutQue).
  virtual std::size_t outputQueued() = 0;
  // Bytes waiting in the receive queue (GetCommError's cbInQue).
  virtual std::size_t inputQueued() = 0;
  // FlushComm of the receive (input=true) or transmit queue.
  virtual void flush(bool input) = 0;
  // A file descriptor that turns readable when input arrives (for a
  // QSocketNotifier or poll); -1 when none.
  virtual int readableFd() const = 0;
  // Moves queued output to the device as it accepts it (call when writable or
  // from a timer); returns false when the device has gone away.
  virtual bool pump() = 0;
  virtual std::string deviceName() const = 0;
};

struct CommOpenResult {
  std::unique_ptr<CommPort> port;
  CommError error = CommError::None;
};

// OpenComm("COM<n>", rxQueue, txQueue). portName like "COM1" (case ignored).
CommOpenResult openComm(std::string_view portName, std::size_t rxQueueSize,
                        std::size_t txQueueSize);

// The device a port name maps to ("/dev/ttyS0", "tcp:localhost:8001").
std::string commDevice(std::string_view portName);

}  // namespace corvan::platform
