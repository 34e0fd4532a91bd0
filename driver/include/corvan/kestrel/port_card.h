// SPDX-License-Identifier: GPL-3.0-or-later
// The real card through x86 port I/O. Reaching the ports needs the I/O
// privilege (root or CAP_SYS_RAWIO); without it open() fails and no port is
// ever touched.
#pragma once

#include <corvan/kestrel/card.h>

namespace corvan::kestrel {

// The three system calls behind the card, replaceable so that tests can
// check what would be written without any privilege.
struct PortAccess {
  int (*ioperm)(unsigned long from, unsigned long count, int turnOn);  // 0 or -1 with errno
  std::uint8_t (*inb)(std::uint16_t port);
  void (*outb)(std::uint8_t value, std::uint16_t port);
};

// ioperm/inb/outb of <sys/io.h>; on other machines an ioperm that fails with ENOSYS.
PortAccess systemPortAccess();

class PortCard final : public Card {
 public:
  explicit PortCard(PortAccess access = systemPortAccess()) : m_access(access) {}
  ~PortCard() override { close(); }
  bool open(std::uint16_t base, std::string& error) override;
  void close() override;
  // Reads and writes only while open; otherwise reads answer 0xFF (an empty
  // bus) and writes are dropped.
  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;
  bool isOpen() const { return m_open; }

  // True when something answers at base: an empty ISA bus reads 0xFF on both
  // the status and the converter register. Reads only.
  bool looksPresent();

 private:
  bool owns(std::uint16_t port) const { return m_open && port >= m_base && port - m_base < 4; }
  PortAccess m_access;
  std::uint16_t m_base = 0;
  bool m_open = false;
};

}  // namespace corvan::kestrel
