// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/print_job.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace corvan::display {

// Measures a printer and draws laid-out pages on it. The font from here goes to printerMetrics,
// the measures go into the page layout, and printPages draws the result; both calls need the same
// font, or lines will not fit the positions computed for them.
QFont printerFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(10);
  f.setStyleHint(QFont::TypeWriter);
  return f;
}

PageMetrics printerMetrics(QPrinter& printer, const QFont& font) {
  const QFontMetrics fm(font, &printer);
  PageMetrics m;
  m.width = printer.width();
  m.height = printer.height();
  m.dpiX = printer.logicalDpiX();
  m.dpiY = printer.logicalDpiY();
  // Some fonts report a negative leading, which would pull the lines into each other.
  m.lineHeight = fm.height() + std::max(fm.leading(), 0);
  m.charWidth = fm.averageCharWidth();
  return m;
}

int printPages(QPrinter& printer, const QString& jobName, const std::vector<PrintedPage>& pages,
               const QFont& font) {
  printer.setDocName(jobName);
  if (pages.empty()) return 0;
  QPainter painter;
  if (!painter.begin(&printer)) return -1;
  painter.setFont(QFont(font, &printer));
  const int ascent = QFontMetrics(painter.font(), &printer).ascent();
  int printed = 0;
  for (const PrintedPage& page : pages) {
    if (printed > 0 && !printer.newPage()) break;
    for (const PrintItem& item : page.items) {
      if (item.text.empty()) continue;
      // Item positions are line tops while drawText expects the baseline, hence the added ascent.
      painter.drawText(item.x, item.y + ascent,
                       QString::fromUcs4(item.text.data(), static_cast<qsizetype>(item.text.size())));
    }
    ++printed;
  }
  painter.end();
  return printed;
}

}  // namespace corvan::display
