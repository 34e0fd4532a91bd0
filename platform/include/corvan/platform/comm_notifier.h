// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a CommPort from the Qt event loop, in place of WM_COMMNOTIFY: a
// notice when input waits, and the transmit queue pumped into the device.
#pragma once

#include <corvan/platform/comm.h>

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace corvan::platform {

class CommNotifier final : public QObject {
  Q_OBJECT
 public:
  // The port must outlive the notifier. pumpMs: how often queued output is
  // moved to the device.
  explicit CommNotifier(CommPort& port, int pumpMs = 10, QObject* parent = nullptr);
  ~CommNotifier() override;

  // Stops all notices (before the port is closed).
  void stop();

 signals:
  // Input waits in the port: read it with CommPort::read.
  void readable();
  // The device went away (hang-up, closed connection); sent once.
  void deviceLost();

 private:
  void pump();
  CommPort& m_port;
  QSocketNotifier* m_read = nullptr;
  QTimer* m_pump = nullptr;
  bool m_lost = false;
};

}  // namespace corvan::platform
