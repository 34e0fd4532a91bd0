// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of libkestrel_setup.so, the one symbol it exports.
#include <corvan/kestrel/dialogs/dialogs.h>

#include <QApplication>
#include <QThread>

extern "C" __attribute__((visibility("default"))) std::int32_t KestrelSetupRun(
    std::intptr_t owner, corvan::kestrel::dialogs::SetupTarget* target) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || !target || QThread::currentThread() != app->thread()) return -1;
  // The owner is taken only when it is a live widget of this application.
  QWidget* parent = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (reinterpret_cast<std::intptr_t>(w) == owner) parent = w;
  return corvan::kestrel::dialogs::runSetup(parent, *target);
}
