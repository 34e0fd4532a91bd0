// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/qt_timers.h>

#include <QTimer>

#include <algorithm>

namespace corvan::platform {

QtTimers::QtTimers(QObject* parent) : QObject(parent) {}

QtTimers::~QtTimers() = default;  // the QTimers are children

bool QtTimers::start(int id, std::uint32_t periodMs) {
  QTimer*& t = m_timers[id];
  if (!t) {
    t = new QTimer(this);
    t->setTimerType(Qt::PreciseTimer);
    connect(t, &QTimer::timeout, this, [this, id] { fire(id); });
  }
  // Qt takes an int; longer periods than ~24 days are not meaningful here.
  t->start(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7fffffffu)));
  return true;
}

void QtTimers::kill(int id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  QTimer* t = it->second;
  m_timers.erase(it);
  t->stop();
  // The timer may be the one whose timeout is running right now.
  t->deleteLater();
}

bool QtTimers::isRunning(int id) const { return m_timers.count(id) != 0; }

std::uint32_t QtTimers::period(int id) const {
  auto it = m_timers.find(id);
  return it == m_timers.end() ? 0 : static_cast<std::uint32_t>(it->second->interval());
}

}  // namespace corvan::platform
