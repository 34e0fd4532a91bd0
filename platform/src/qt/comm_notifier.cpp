// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/comm_notifier.h>

#include <QSocketNotifier>
#include <QTimer>

namespace corvan::platform {

// Turns a port's activity into Qt signals: the descriptor's notifier, made only when the port has
// one, emits readable(), while the timer calls pump() every pumpMs.
CommNotifier::CommNotifier(CommPort& port, int pumpMs, QObject* parent)
    : QObject(parent), m_port(port) {
  if (port.readableFd() >= 0) {
    m_read = new QSocketNotifier(port.readableFd(), QSocketNotifier::Read, this);
    connect(m_read, &QSocketNotifier::activated, this, [this] { emit readable(); });
  }
  m_pump = new QTimer(this);
  connect(m_pump, &QTimer::timeout, this, &CommNotifier::pump);
  m_pump->start(pumpMs);
}

CommNotifier::~CommNotifier() = default;

void CommNotifier::stop() {
  if (m_read) m_read->setEnabled(false);
  m_pump->stop();
}

void CommNotifier::pump() {
  if (m_lost) return;
  if (!m_port.pump()) {
    // Set before the signal goes out, so a pump() call from a slot returns at once and deviceLost
    // is emitted a single time.
    m_lost = true;
    // A dead descriptor stays readable; stop the flood of notices.
    if (m_read) m_read->setEnabled(false);
    m_pump->stop();
    emit deviceLost();
  }
}

}  // namespace corvan::platform
