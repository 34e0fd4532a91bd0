// SPDX-License-Identifier: GPL-3.0-or-later
// What a reviewer looks for in a window: texts cut by their widget's width,
// and texts whose colour is too close to their background to read.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace corvan::testing {

// WCAG relative luminance and contrast ratio (1 to 21).
inline double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
inline double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One line per problem: "objectName 'text': cut (w < hint)" or "... unreadable".
inline std::vector<std::string> cutOrUnreadable(QWidget& top) {
  std::vector<std::string> problems;
  auto name = [](QWidget* w, const QString& text) {
    return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
           " '" + text.toStdString() + "'";
  };
  for (QWidget* w : top.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&top)) continue;
    QString text;
    bool wraps = false;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->pixmap().isNull() == false) continue;
      text = l->text();
      wraps = l->wordWrap();
    } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      text = static_cast<QAbstractButton*>(w)->text();
    } else {
      continue;
    }
    if (text.trimmed().isEmpty()) continue;
    if (!wraps && w->width() < w->minimumSizeHint().width())
      problems.push_back(name(w, text) + ": cut (" + std::to_string(w->width()) + " < " +
                         std::to_string(w->minimumSizeHint().width()) + ")");
    if (w->isEnabled()) {
      const QPalette p = w->palette();
      const double ratio = contrast(p.color(w->foregroundRole()), p.color(w->backgroundRole()));
      if (ratio < 3.0) problems.push_back(name(w, text) + ": unreadable (contrast " + std::to_string(ratio) + ")");
    }
  }
  return problems;
}

}  // namespace corvan::testing
