// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/reaper.h>

#include <QTimer>

#include <corvan/platform/launch.h>

namespace corvan::platform {

// Polls on a repeating timer for child programs that have ended and emits ended for each one
// reported; reapNow can also be called directly, between ticks.
ChildReaper::ChildReaper(QObject* parent, int intervalMs) : QObject(parent), m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("childReaper"));
  connect(m_timer, &QTimer::timeout, this, [this] { reapNow(); });
  m_timer->start(intervalMs);
}

int ChildReaper::reapNow() {
  return pollEndedPrograms([this](int pid, int status) { emit ended(pid, status); });
}

}  // namespace corvan::platform
