// SPDX-License-Identifier: GPL-3.0-or-later
// Reaping the programs this one started: a started program (winExec,
// startProgram, openWithDesktop) that ends would otherwise stay behind as a
// zombie until this program ends.
#pragma once

#include <QObject>

class QTimer;

namespace corvan::platform {

// Polls pollEndedPrograms on the event loop and reports each ended program
// once. One per program: two reapers would split the reports between them.
class ChildReaper final : public QObject {
  Q_OBJECT
 public:
  // intervalMs: how soon an ended program is reaped and reported.
  explicit ChildReaper(QObject* parent, int intervalMs = 250);

  // Reaps now; the count of programs reaped.
  int reapNow();

 signals:
  // status: the exit code, or 128 + the signal number.
  void ended(int pid, int status);

 private:
  QTimer* m_timer;
};

}  // namespace corvan::platform
