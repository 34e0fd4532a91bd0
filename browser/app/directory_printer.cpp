// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/directory_printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "core/list_layout.h"

namespace corvan::browser {

// Prints the display list in a font fitted to the paper. fitDirectoryPrint() tries ever smaller
// sizes on the page as set, then again in landscape. printDirectory() calls it before the painter
// begins, so that the first page already has the final orientation, then measures the fitted font
// on the printer, has the entries split into pages by line height, and draws each page under its
// own header.
QFont fitDirectoryPrint(QPrinter& printer, const QFont& font) {
  // The file number column (9 characters) and the whole line text (101).
  const QString widest(9 + 101, QLatin1Char('M'));
  auto fits = [&](const QFont& f) {
    return QFontMetricsF(f, &printer).horizontalAdvance(widest) <= printer.width();
  };
  for (bool turned : {false, true}) {
    if (turned) printer.setPageOrientation(QPageLayout::Landscape);
    // From 10 points the sizes tried are 10, 9.5, 9, 8.5, 8, 7.5 and 7.
    for (qreal size = font.pointSizeF(); size >= kSmallestPrintPoints; size -= 0.5) {
      QFont f = font;
      f.setPointSizeF(size);
      if (fits(f)) return f;
    }
  }
  // Even landscape at the smallest size is too narrow: that size, cut at the edge.
  QFont f = font;
  f.setPointSizeF(kSmallestPrintPoints);
  return f;
}

int printDirectory(QPrinter& printer, const QString& jobName, const QFont& font, const DisplayList& shown,
                   const std::function<std::uint8_t(std::uint32_t)>& statusOf) {
  printer.setDocName(jobName);
  const QFont fitted = fitDirectoryPrint(printer, font);
  QPainter p;
  if (!p.begin(&printer)) return -1;
  p.setFont(fitted);
  const QFontMetrics fm(p.font(), p.device());
  // Character height plus external leading, as the printer font gives them.
  const int lineHeight = fm.height() + fm.leading();
  const int charWidth = fm.averageCharWidth();
  const int pageHeight = p.device()->height();
  const auto pages = directoryPrintPages(shown, statusOf, entryLinesPerPage(lineHeight, pageHeight));
  const QString header = QString::fromLatin1(kColumnHeader.data(), static_cast<int>(kColumnHeader.size()));
  const int textX = 9 * charWidth;
  int printed = 0;
  for (const auto& page : pages) {
    // begin() has already opened the first page, so a new one is asked for only between pages.
    if (printed > 0) printer.newPage();
    p.drawText(0, fm.ascent(), QStringLiteral("FileNum"));
    p.drawText(textX, fm.ascent(), header);
    // The header has the first line and the second stays blank: at a line height of 20, entries
    // start at 40. drawText() takes the baseline, hence the ascent added to each top.
    int y = 2 * lineHeight;
    for (const auto& line : page) {
      p.drawText(0, y + fm.ascent(), QString::fromLatin1(line.fileNumber.data(), static_cast<int>(line.fileNumber.size())));
      p.drawText(textX, y + fm.ascent(), QString::fromLatin1(line.text.data(), static_cast<int>(line.text.size())));
      y += lineHeight;
    }
    ++printed;
  }
  p.end();
  return printed;
}

}  // namespace corvan::browser
