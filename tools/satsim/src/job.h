// SPDX-License-Identifier: GPL-3.0-or-later
// One request in the broadcast queue and how far its answer has got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <corvan/satsim/requests.h>
#include <corvan/satsim/simulator.h>
#include <corvan/shared/ax25_address.h>

namespace corvan::satsim {

inline constexpr std::uint32_t kMaxOffset = 0xFFFFFF;  // 24-bit offsets of file frames

struct Simulator::Job {
  shared::Ax25Address station;
  std::string call;
  bool directory = false;
  std::size_t block = 0;
  // File request: the file's index in the store and the ranges still to send.
  std::size_t fileIndex = 0;
  std::vector<ByteRange> ranges;
  std::size_t rangeIndex = 0;
  std::uint32_t position = 0;
  // Directory request: store indexes of the entries to send.
  std::vector<std::size_t> entries;
  std::size_t entryIndex = 0;
  std::uint32_t fragmentOffset = 0;
  std::uint64_t airtime = 0;  // ms of frames sent for it; at the slice it leaves the queue
};

}  // namespace corvan::satsim
