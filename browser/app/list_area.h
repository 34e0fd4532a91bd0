// SPDX-License-Identifier: GPL-3.0-or-later
// Cabinet's client area: paints the header and the lines, takes keys and
// clicks, and hands each to the main window.
#pragma once

#include <QWidget>

namespace corvan::browser {

class MainWindow;

class ListArea : public QWidget {
 public:
  explicit ListArea(MainWindow* w);

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  MainWindow* m_window;
};

}  // namespace corvan::browser
