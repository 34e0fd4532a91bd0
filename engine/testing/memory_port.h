// SPDX-License-Identifier: GPL-3.0-or-later
// A port whose receive queue is a buffer in memory, read in bulk; what is
// written to it is dropped. rewind() offers the same bytes again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <corvan/platform/comm.h>

namespace corvan::engine::doubles {

class MemoryPort final : public platform::CommPort {
 public:
  // The buffer stays the caller's and must outlive the port.
  explicit MemoryPort(const std::vector<std::uint8_t>& input) : m_input(input) {}
  void rewind() { m_pos = 0; }
  bool configure(const platform::CommSettings&) override { return true; }
  int write(const std::uint8_t*, std::size_t size) override { return static_cast<int>(size); }
  int read(std::uint8_t* out, std::size_t max) override {
    const std::size_t n = std::min(max, m_input.size() - m_pos);
    std::memcpy(out, m_input.data() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
  }
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return m_input.size() - m_pos; }
  void flush(bool) override {}
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return "memory"; }

 private:
  const std::vector<std::uint8_t>& m_input;
  std::size_t m_pos = 0;
};

}  // namespace corvan::engine::doubles
