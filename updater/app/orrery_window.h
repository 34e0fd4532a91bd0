// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's window: class and title "Orrery", a small minimised window
// that does all its work while it is created and then closes itself.
#pragma once

#include <corvan/platform/bus.h>
#include <corvan/updater/orrery_run.h>

#include <QWidget>

#include <functional>

namespace corvan::updater {

class OrreryWindow : public QWidget, private OrreryHost {
  Q_OBJECT

 public:
  // Shows a notice modally over the window (the message-box host, or a
  // printer when there is no display).
  using NoticeShower = std::function<void(QWidget* owner, const Notice&)>;

  // Registers the window on the program bus, runs the command, and posts
  // itself the close; show it minimised and run the event loop after.
  OrreryWindow(const OrreryCommand& command, const OrrerySettings& settings, NoticeShower showNotice);
  ~OrreryWindow() override;

  const OrreryRunResult& result() const { return m_result; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void tellHelmsman() override;
  void showNotice(const Notice& notice) override;

  NoticeShower m_showNotice;
  platform::BusEndpoint m_endpoint;
  OrreryRunResult m_result;
};

}  // namespace corvan::updater
