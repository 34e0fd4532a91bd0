// SPDX-License-Identifier: GPL-3.0-or-later
#include "button_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace corvan::display {

namespace {

enum class Look { Plain, Pressed, Disabled };

// A grey face with a black outline and a one-pixel bevel, raised or sunken.
void drawFace(QPainter& p, Look look) {
  const int w = kButtonWidth, h = kButtonHeight;
  p.fillRect(0, 0, w, h, QColor(192, 192, 192));
  const bool sunken = look == Look::Pressed;
  p.setPen(Qt::black);
  p.drawRect(0, 0, w - 1, h - 1);
  p.setPen(sunken ? QColor(128, 128, 128) : QColor(Qt::white));
  p.drawLine(1, 1, w - 3, 1);
  p.drawLine(1, 1, 1, h - 3);
  p.setPen(sunken ? QColor(Qt::white) : QColor(128, 128, 128));
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

// Small glyphs at the left of each face, 14 x 14 from (x, y).
void drawGlyph(QPainter& p, int kind, int x, int y, bool grey) {
  const QColor ink = grey ? QColor(128, 128, 128) : QColor(Qt::black);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(ink);
  switch (kind) {
    case 1: {  // reply: an envelope with a curved arrow back
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 2, y + 5, 11, 8);
      p.drawLine(x + 2, y + 5, x + 7, y + 9);
      p.drawLine(x + 13, y + 5, x + 7, y + 9);
      p.setPen(QPen(grey ? ink : QColor(0, 0, 160), 2));
      p.drawLine(x + 1, y + 2, x + 8, y + 2);
      p.drawLine(x + 1, y + 2, x + 3, y + 0);
      p.drawLine(x + 1, y + 2, x + 3, y + 4);
      break;
    }
    case 2: {  // delete: a red cross over a page
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 3, y + 1, 9, 12);
      p.setPen(QPen(grey ? ink : QColor(192, 0, 0), 2));
      p.drawLine(x + 2, y + 3, x + 13, y + 12);
      p.drawLine(x + 13, y + 3, x + 2, y + 12);
      break;
    }
    case 3: {  // close: a green tick
      p.setPen(QPen(grey ? ink : QColor(0, 128, 0), 2));
      p.drawLine(x + 2, y + 7, x + 6, y + 11);
      p.drawLine(x + 6, y + 11, x + 13, y + 2);
      break;
    }
    case 4: {  // save: a diskette
      p.setBrush(grey ? QColor(160, 160, 160) : QColor(0, 0, 128));
      p.drawRect(x + 1, y + 1, 12, 12);
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 4, y + 1, 6, 4);
      p.drawRect(x + 3, y + 8, 8, 5);
      break;
    }
    case 5: {  // font: a large and a small A
      QFont f(QStringLiteral("Serif"));
      f.setPixelSize(14);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(x, y, 10, 14), Qt::AlignCenter, QStringLiteral("A"));
      f.setPixelSize(9);
      p.setFont(f);
      p.drawText(QRect(x + 8, y + 4, 7, 10), Qt::AlignCenter, QStringLiteral("a"));
      break;
    }
    case 6: {  // print: a printer with a sheet
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 4, y + 0, 6, 5);
      p.setBrush(grey ? QColor(160, 160, 160) : QColor(96, 96, 96));
      p.drawRect(x + 1, y + 5, 12, 6);
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 4, y + 9, 6, 4);
      break;
    }
    case 7: {  // copy: two overlapping pages
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 1, y + 1, 7, 9);
      p.drawRect(x + 5, y + 4, 7, 9);
      break;
    }
    case 8: {  // printer setup: a sheet with margin lines
      p.setBrush(grey ? QColor(220, 220, 220) : QColor(Qt::white));
      p.drawRect(x + 2, y + 0, 10, 13);
      p.setPen(QPen(grey ? ink : QColor(0, 0, 160), 1, Qt::DotLine));
      p.drawLine(x + 4, y + 1, x + 4, y + 12);
      p.drawLine(x + 3, y + 3, x + 11, y + 3);
      break;
    }
    default:
      break;
  }
}

QPixmap picture(int kind, const QString& label, Look look) {
  QPixmap pm(kButtonWidth, kButtonHeight);
  QPainter p(&pm);
  drawFace(p, look);
  const int shift = look == Look::Pressed ? 1 : 0;
  const bool grey = look == Look::Disabled;
  drawGlyph(p, kind, 4 + shift, 6 + shift, grey);
  QFont f(QStringLiteral("Sans Serif"));
  // The largest size up to 11 pixels at which the label fits beside the glyph.
  for (int size = 11; size >= 7; --size) {
    f.setPixelSize(size);
    if (QFontMetrics(f).horizontalAdvance(label) <= 32) break;
  }
  p.setFont(f);
  if (grey) {
    // Etched text, as disabled buttons show it.
    p.setPen(Qt::white);
    p.drawText(QRect(20 + shift + 1, shift + 1, 33, kButtonHeight), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.setPen(QColor(128, 128, 128));
  } else {
    p.setPen(Qt::black);
  }
  p.drawText(QRect(20 + shift, shift, 33, kButtonHeight), Qt::AlignVCenter | Qt::AlignLeft, label);
  // The accelerator's letter is underlined, as on the buttons' own labels.
  if (!grey && !label.isEmpty()) {
    const QFontMetrics fm(f);
    const int underline = label == QStringLiteral("Setup") ? 2 : 0;  // Alt+U
    const int x0 = 20 + shift + fm.horizontalAdvance(label.left(underline));
    const int w = fm.horizontalAdvance(label.mid(underline, 1));
    const int y = (kButtonHeight + fm.ascent()) / 2 + shift + 1;
    p.drawLine(x0, y, x0 + w - 1, y);
  }
  return pm;
}

}  // namespace

QPixmap buttonPicture(int number) {
  struct Face {
    int base, kind;
    const char* label;
  };
  static const Face kFaces[] = {{10, 1, "Reply"}, {20, 2, "Delete"}, {30, 3, "OK"},   {40, 4, "Save"},
                                {50, 5, "Font"},  {60, 6, "Print"},  {70, 7, "Copy"}, {80, 8, "Setup"}};
  for (const Face& f : kFaces) {
    const QString label = QString::fromLatin1(f.label);
    if (number == f.base) return picture(f.kind, label, Look::Plain);
    if (number == f.base + 1) return picture(f.kind, label, Look::Pressed);
    if (number == 72 && f.base == 70) return picture(f.kind, label, Look::Disabled);
  }
  return {};
}

QPixmap programIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The slanted desk on its column and foot.
  p.setPen(QPen(QColor(90, 50, 20), 1));
  p.setBrush(QColor(150, 90, 40));
  p.drawPolygon(QPolygonF({QPointF(3, 14), QPointF(29, 8), QPointF(29, 12), QPointF(3, 18)}));
  p.drawRect(14, 15, 4, 12);
  p.drawRect(8, 27, 16, 3);
  // The open page on it.
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(6, 12), QPointF(26, 7), QPointF(25, 1), QPointF(5, 6)}));
  p.setPen(QColor(0, 0, 160));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(8, 7.5 + i * 1.6), QPointF(22, 4 + i * 1.6));
  return pm;
}

}  // namespace corvan::display
