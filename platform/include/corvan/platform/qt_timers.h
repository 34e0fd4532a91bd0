// SPDX-License-Identifier: GPL-3.0-or-later
// The real window timers: one QTimer per id on the thread's Qt event loop.
#pragma once

#include <corvan/platform/timers.h>

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace corvan::platform {

class QtTimers final : public QObject, public Timers {
  Q_OBJECT
 public:
  explicit QtTimers(QObject* parent = nullptr);
  ~QtTimers() override;
  bool start(int id, std::uint32_t periodMs) override;
  void kill(int id) override;
  bool isRunning(int id) const override;
  // The period of a running timer in milliseconds, 0 when it does not run.
  std::uint32_t period(int id) const;

 private:
  std::map<int, QTimer*> m_timers;
};

}  // namespace corvan::platform
