// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the pool's broker client on the Qt event loop: a read notice and,
// while the client has bytes waiting, a write notice on its socket, and its
// tick. The socket changes with every connection, so the notices follow it.
#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

#include "link/pool_client.h"

class QSocketNotifier;

namespace corvan::engine::app {

class PoolDriver final : public QObject {
  Q_OBJECT
 public:
  PoolDriver(Engine& engine, QObject* parent);
  ~PoolDriver() override;

  // With [Network] Broker set: starts the client. false when there is none.
  bool start();
  void stop();

 private:
  void follow();

  PoolClient m_client;
  QTimer m_tick;
  QSocketNotifier* m_read = nullptr;
  QSocketNotifier* m_write = nullptr;
  int m_socket = -1;
};

}  // namespace corvan::engine::app
