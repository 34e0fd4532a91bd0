// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with the real reception and requests modules, fed frames as a
// modern server builds them: both command/response bits and the reserved
// SSID bits at 0.
#pragma once

#include <corvan/shared/crc16.h>
#include <corvan/shared/pfh_writer.h>

#include "requests_fixture.h"

namespace corvan::engine::test {

class ModernTest : public RequestsTest {
 protected:
  // A frame with both addresses unmarked.
  void hearBare(std::string_view to, std::string_view from, std::uint8_t control, const Bytes& rest);
  // A UI frame with a PID and the information bytes as given.
  void uiBare(std::string_view to, std::string_view from, std::uint8_t pid, const Bytes& info);
  // A broadcast frame to QST-1: the bytes behind the PID with their CRC appended.
  void broadcast(std::uint8_t pid, Bytes info);
  // Directory frame: flags, file number, offset, t_old, t_new, fragment.
  void directoryFrame(std::uint8_t flags, std::uint32_t file, std::uint32_t offset, std::uint32_t tOld,
                      std::uint32_t tNew, std::span<const std::uint8_t> fragment);
  // File frame without a length field: flags, file number, type, offset, data.
  void fileFrame(std::uint8_t flags, std::uint32_t file, std::uint8_t type, std::uint32_t offset,
                 std::span<const std::uint8_t> data);
  Bytes readSat(std::string_view name) const;
};

Bytes textBytes(std::string_view text);
Bytes withNul(std::string_view text);
void put32(Bytes& out, std::uint32_t v);
// A PFH file with items 1-11, source, destination and upload time (item 18),
// a body of bodySize bytes; file number as given.
Bytes pfhFile(std::uint32_t number, std::uint32_t uploadTime, std::size_t bodySize, std::string_view title = "Hi");
// The header part (magic to terminator) of a PFH file.
Bytes headerOf(const Bytes& file);

}  // namespace corvan::engine::test
