// SPDX-License-Identifier: GPL-3.0-or-later
#include "orrery_window.h"

#include "helmsman.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>

namespace corvan::updater {

OrreryWindow::OrreryWindow(const OrreryCommand& command, const OrrerySettings& settings, NoticeShower showNotice)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint),
      m_showNotice(std::move(showNotice)),
      m_endpoint(kOrreryClass, kOrreryClass, [this](const platform::BusMessage& m) -> std::int32_t {
        if (m.msg == platform::WM_CLOSE) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return 0;
      }) {
  setObjectName(kOrreryClass);
  setWindowTitle(kOrreryClass);
  setAttribute(Qt::WA_QuitOnClose, true);
  setGeometry(10, 19, 200, 20);

  // The window exists on the bus before the work starts, so a second start
  // while this one shows its notice finds it and ends.
  m_result = runOrrery(command, settings, *this);

  // Post ourselves the close: it is handled once the event loop runs.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

OrreryWindow::~OrreryWindow() = default;

void OrreryWindow::closeEvent(QCloseEvent* event) {
  // The keps file and the store are closed at the end of the run; nothing
  // else is open. The window's end ends the program.
  event->accept();
  QCoreApplication::quit();
}

void OrreryWindow::tellHelmsman() { postKepsUpdatedToHelmsman(); }

void OrreryWindow::showNotice(const Notice& notice) {
  if (m_showNotice) m_showNotice(this, notice);
}

}  // namespace corvan::updater
