// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the dialog tests: one QApplication, a set-up target over a plain
// Config and a scratch kestrel.ini, and helpers that answer modal dialogs
// by control id.
#pragma once

#include "../kestrel_home.h"

#include <corvan/kestrel/dialogs/dialogs.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>

namespace corvan::kestrel::test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "driver_dialogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class FakeTarget final : public dialogs::SetupTarget {
 public:
  Config config() const override { return m_config; }
  void setConfig(const Config& c) override {
    m_config = c;
    ++m_pushes;
  }
  std::filesystem::path iniPath() const override { return m_ini; }
  std::optional<AxisPair> degrees() const override { return m_degrees; }
  std::optional<AxisPair> sampleConverter() override { return m_raw; }

  Config m_config;
  std::filesystem::path m_ini;
  std::optional<AxisPair> m_degrees;
  std::optional<AxisPair> m_raw;
  int m_pushes = 0;
};

class DialogTest : public KestrelHome {
 protected:
  void SetUp() override {
    KestrelHome::SetUp();
    app();
    m_target.m_ini = ini();
    platform::setMessageBoxHost(&m_boxes);
  }
  void TearDown() override {
    platform::setMessageBoxHost(nullptr);
    KestrelHome::TearDown();
  }
  std::string key(const char* section, const char* name) const {
    return platform::Profile(ini()).getString(section, name, "<missing>", 127);
  }

  FakeTarget m_target;
  platform::ScriptedMessageBoxHost m_boxes;
};

// Runs fn on the next modal dialog named "id<dialogId>" once it is shown
// (polled from the event loop, so it works inside exec()).
inline void onModal(int dialogId, std::function<void(QWidget*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, dialogId, fn] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != platform::controlName(dialogId) || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    fn(w);
  });
  timer->start();
}

inline void click(QWidget* dialog, int id) {
  auto* b = platform::findControl<QAbstractButton>(dialog, id);
  ASSERT_NE(b, nullptr) << "no button " << id;
  b->click();
}

inline void type(QWidget* dialog, int id, const QString& text) {
  auto* e = platform::findControl<QLineEdit>(dialog, id);
  ASSERT_NE(e, nullptr) << "no edit " << id;
  e->setText(text);
}

}  // namespace corvan::kestrel::test
