// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/port_card.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Reaches the card's four I/O ports through the functions in PortAccess: the system's port calls
// on x86, and elsewhere stubs whose ioperm fails with ENOSYS, so that open() reports an error.
// in() and out() ask owns() before touching a port; a refused read gives 0xFF and a refused write
// is dropped.
#define KESTREL_HAVE_PORT_IO 1
#endif

namespace corvan::kestrel {

namespace {
#ifdef KESTREL_HAVE_PORT_IO
int sysIoperm(unsigned long from, unsigned long count, int turnOn) {
  return ::ioperm(from, count, turnOn);
}
std::uint8_t sysInb(std::uint16_t port) { return ::inb(port); }
void sysOutb(std::uint8_t value, std::uint16_t port) { ::outb(value, port); }
#else
int sysIoperm(unsigned long, unsigned long, int) {
  errno = ENOSYS;
  return -1;
}
std::uint8_t sysInb(std::uint16_t) { return 0xFF; }
void sysOutb(std::uint8_t, std::uint16_t) {}
#endif
}  // namespace

PortAccess systemPortAccess() { return PortAccess{sysIoperm, sysInb, sysOutb}; }

bool PortCard::open(std::uint16_t base, std::string& error) {
  // Releases the old range first, so a failed reopen leaves the card closed.
  close();
  // Four ports must fit below 0x10000: base 0xFFFC ends exactly at 0xFFFF.
  if (base > 0xFFFC) {
    error = "I/O address out of range";
    return false;
  }
  errno = 0;
  if (m_access.ioperm(base, 4, 1) != 0) {
    // Saved at once, before a later library call can change errno.
    int e = errno;
    char text[200];
    std::snprintf(text, sizeof text,
                  "cannot reach the card's I/O ports 0x%03X-0x%03X: %s "
                  "(port access needs root or CAP_SYS_RAWIO)",
                  base, base + 3, std::strerror(e));
    error = text;
    return false;
  }
  m_base = base;
  m_open = true;
  return true;
}

void PortCard::close() {
  if (!m_open) return;
  m_access.ioperm(m_base, 4, 0);
  m_open = false;
}

std::uint8_t PortCard::in(std::uint16_t port) {
  // inb on a port we were not granted would kill the process.
  return owns(port) ? m_access.inb(port) : 0xFF;
}

void PortCard::out(std::uint16_t port, std::uint8_t value) {
  if (owns(port)) m_access.outb(value, port);
}

bool PortCard::looksPresent() {
  if (!m_open) return false;
  // Ports with nothing behind them normally read as 0xFF, so one differing register is enough.
  return in(m_base + kControlRegister) != 0xFF || in(m_base + kConverterRegister) != 0xFF;
}

}  // namespace corvan::kestrel
