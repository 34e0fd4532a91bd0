// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a message on a printer: the measures of the printer and its font,
// then the pages of the print layout.
#pragma once

#include <QFont>
#include <QString>

#include "core/print_layout.h"

class QPrinter;

namespace corvan::display {

// The font the printer writes in: the system's fixed-pitch font at 10 points,
// as a printer's own default font prints.
QFont printerFont();

// The printer's measures for that font.
PageMetrics printerMetrics(QPrinter& printer, const QFont& font);

// Prints the pages as one job named jobName. The page count printed, or -1
// when the job could not be started (nothing is printed then).
int printPages(QPrinter& printer, const QString& jobName, const std::vector<PrintedPage>& pages,
               const QFont& font);

}  // namespace corvan::display
