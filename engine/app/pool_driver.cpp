// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/pool_driver.h"

#include <QSocketNotifier>

namespace corvan::engine::app {

// Control returns to follow() after a tick, a socket notice, a successful start() or a stop(),
// because the client may have gained, lost or replaced its socket meanwhile. It compares that
// socket with m_socket and rebuilds both notifiers when they differ.
PoolDriver::PoolDriver(Engine& engine, QObject* parent) : QObject(parent), m_client(engine) {
  m_tick.setInterval(kPoolTickMs);
  connect(&m_tick, &QTimer::timeout, this, [this] {
    m_client.tick();
    follow();
  });
}

PoolDriver::~PoolDriver() { stop(); }

bool PoolDriver::start() {
  if (!m_client.start()) return false;
  m_tick.start();
  follow();
  return true;
}

void PoolDriver::stop() {
  m_tick.stop();
  m_client.stop();
  follow();
}

void PoolDriver::follow() {
  const int fd = m_client.socket();
  if (fd != m_socket) {
    delete m_read;
    delete m_write;
    m_read = m_write = nullptr;
    m_socket = fd;
    // With a negative descriptor both pointers stay null, so nothing is watched until a later tick
    // finds a socket.
    if (fd >= 0) {
      m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(m_read, &QSocketNotifier::activated, this, [this] {
        m_client.onReadable();
        follow();
      });
      m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
      connect(m_write, &QSocketNotifier::activated, this, [this] {
        m_client.onWritable();
        follow();
      });
    }
  }
  // An idle socket is nearly always writable, so a notifier left enabled with nothing to send
  // would keep waking the loop.
  if (m_write) m_write->setEnabled(m_client.wantsWrite());
}

}  // namespace corvan::engine::app
