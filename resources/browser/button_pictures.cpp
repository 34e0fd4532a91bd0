// SPDX-License-Identifier: GPL-3.0-or-later
#include "button_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace corvan::browser {

namespace {

// Draws the toolbar pictures by number. buttonPicture looks the number up first among the status
// buttons, which show a letter in one of three looks, then among the push buttons, which show a
// symbol plain or pressed. Either way the face is painted first and the letter or symbol over it
// with the same painter. Nothing is cached, so each call draws a new pixmap. The symbols use fixed
// coordinates that fit a side of 24, so changing kSize alone would not scale them.
constexpr int kSize = 24;

// Chooses which two edges of the bevel are light: top and left when raised, bottom and right when
// sunken.
enum class Face { Raised, Sunken };

// A grey button face with a one-pixel bevel and a black outline.
void drawFace(QPainter& p, Face face, QColor fill = QColor(192, 192, 192)) {
  // A new QPixmap has undefined content, so the fill must cover all of it before anything else is
  // drawn.
  p.fillRect(0, 0, kSize, kSize, fill);
  const QColor light = face == Face::Raised ? Qt::white : QColor(128, 128, 128);
  const QColor dark = face == Face::Raised ? QColor(128, 128, 128) : Qt::white;
  p.setPen(Qt::black);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 23 reaches
  // pixels 0 to 23.
  p.drawRect(0, 0, kSize - 1, kSize - 1);
  p.setPen(light);
  // The light lines stop at 21, while the dark ones run from 1 to 22 and so own the two corners
  // where the edges meet.
  p.drawLine(1, 1, kSize - 3, 1);
  p.drawLine(1, 1, 1, kSize - 3);
  p.setPen(dark);
  p.drawLine(1, kSize - 2, kSize - 2, kSize - 2);
  p.drawLine(kSize - 2, 1, kSize - 2, kSize - 2);
}

// The letter of a status button: off (black on a raised face), lit (the
// status colour on a pale sunken face) or idle (grey, no entry selected).
QPixmap statusPicture(const QString& label, QColor colour, int look) {
  QPixmap pm(kSize, kSize);
  QPainter p(&pm);
  const bool lit = look == 1;
  drawFace(p, lit ? Face::Sunken : Face::Raised, lit ? QColor(255, 255, 200) : QColor(192, 192, 192));
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(13);
  f.setBold(true);
  p.setFont(f);
  // look is 0 for off, 1 for lit and 2 for idle; only the lit letter takes the status colour.
  p.setPen(look == 0 ? QColor(Qt::black) : look == 1 ? colour : QColor(140, 140, 140));
  // The lit box is 18 pixels a side instead of 19, which moves its centre half a pixel up and
  // left, away from the lamp.
  const QRect r = lit ? QRect(2, 2, kSize - 6, kSize - 6) : QRect(2, 2, kSize - 5, kSize - 5);
  p.drawText(r, Qt::AlignCenter, label);
  if (lit) {
    // A small lamp in the corner says the status is the entry's.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRect(18, 18, 3, 3));
  }
  return pm;
}

// Shared base of the Send and Reply symbols. It leaves its own pen and white brush set, so callers
// must choose theirs afterwards.
void drawLetter(QPainter& p) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(4, 8, 14, 10);
  p.drawLine(4, 8, 11, 14);
  p.drawLine(18, 8, 11, 14);
}

// A letter going out: the envelope with an arrow away from it.
void drawEnvelope(QPainter& p) {
  // The arrow lies at y 3 to 7, just above the envelope's top edge at 8.
  drawLetter(p);
  p.setPen(QPen(QColor(0, 128, 0), 2));
  p.drawLine(14, 5, 20, 5);
  p.drawLine(18, 3, 20, 5);
  p.drawLine(18, 7, 20, 5);
}

void drawPage(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(6, 4, 12, 16);
  p.setPen(QColor(0, 0, 160));
  // Four lines of text, at y 7, 10, 13 and 16.
  for (int y = 7; y <= 17; y += 3) p.drawLine(8, y, 16, y);
}

void drawReplyArrow(QPainter& p) {
  drawLetter(p);
  QPainterPath arrow;
  arrow.moveTo(19, 15);
  arrow.cubicTo(19, 10, 14, 10, 9, 10);
  p.setPen(QPen(QColor(160, 0, 0), 2));
  // drawLetter left a white brush; with it drawPath would also fill the area under the open curve.
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow);
  // Both strokes of the head start at (9, 10), where the curve ends.
  p.drawLine(9, 10, 12, 7);
  p.drawLine(9, 10, 12, 13);
}

void drawDisk(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(QColor(40, 40, 120));
  p.drawRect(5, 5, 14, 14);
  p.setBrush(QColor(220, 220, 220));
  p.drawRect(8, 5, 8, 5);
  p.setBrush(Qt::white);
  // The label's lower edge, 13 + 6, falls on the body's, 5 + 14.
  p.drawRect(7, 13, 10, 6);
}

void drawCross(QPainter& p) {
  p.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(7, 7, 17, 17);
  p.drawLine(17, 7, 7, 17);
}

void drawLens(QPainter& p) {
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(QRect(5, 5, 10, 10));
  p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
  // The circle has its centre at (10, 10) and radius 5, so its rim crosses the diagonal near 13.5
  // and the handle starts right there.
  p.drawLine(14, 14, 19, 19);
}

void drawQuestion(QPainter& p) {
  QFont f(QStringLiteral("Serif"));
  f.setPixelSize(17);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 200));
  p.drawText(QRect(2, 2, kSize - 5, kSize - 5), Qt::AlignCenter, QStringLiteral("?"));
}

// A push button: its symbol on a raised face, or moved one pixel on a sunken
// one while pressed.
QPixmap pushPicture(void (*symbol)(QPainter&), bool pressed) {
  QPixmap pm(kSize, kSize);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  drawFace(p, pressed ? Face::Sunken : Face::Raised);
  // Must follow drawFace and precede the symbol, so that the bevel stays in place and only the
  // symbol moves: the cross then starts at (8, 8) instead of (7, 7).
  if (pressed) p.translate(1, 1);
  symbol(p);
  return pm;
}

}  // namespace

QPixmap buttonPicture(int number) {
  struct Status {
    int off, lit, idle;
    const char* label;
    QColor colour;
  };
  static const Status kStatus[] = {
      {5, 6, 19, "P", QColor(200, 0, 0)},   {7, 8, 20, "A", QColor(0, 140, 0)},
      {27, 28, 33, "1", QColor(0, 110, 0)}, {29, 30, 34, "2", QColor(0, 110, 0)},
      {31, 32, 35, "3", QColor(0, 110, 0)}, {9, 10, 21, "G", QColor(0, 0, 200)},
      {11, 12, 22, "N", QColor(90, 0, 90)},
  };
  // For example, 19 is the idle number of the first row and gives a grey "P". This table is
  // searched first, so a push button must not reuse one of its numbers.
  for (const auto& s : kStatus) {
    if (number == s.off) return statusPicture(QString::fromLatin1(s.label), s.colour, 0);
    if (number == s.lit) return statusPicture(QString::fromLatin1(s.label), s.colour, 1);
    if (number == s.idle) return statusPicture(QString::fromLatin1(s.label), s.colour, 2);
  }
  struct Push {
    int plain;
    void (*symbol)(QPainter&);
  };
  // Only the plain number is listed; the pressed picture is the next one, so 16 gives the pressed
  // reply arrow.
  static const Push kPush[] = {{1, drawEnvelope}, {3, drawPage},  {13, drawCross}, {15, drawReplyArrow},
                               {17, drawDisk},    {23, drawQuestion}, {25, drawLens}};
  for (const auto& b : kPush) {
    if (number == b.plain) return pushPicture(b.symbol, false);
    if (number == b.plain + 1) return pushPicture(b.symbol, true);
  }
  // The two tables cover 1 to 35 without a gap, so 0 or 36 ends here with a null pixmap.
  return {};
}

}  // namespace corvan::browser
