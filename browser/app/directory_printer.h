// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the display list: the file number and the list line of every
// entry, under a header line, on as many pages as it takes.
#pragma once

#include <QFont>
#include <QString>

#include "core/dialog_texts.h"

class QPrinter;

namespace corvan::browser {

inline constexpr const char* kDirectoryPrintJob = "Cabinet - Directory Print";

// The smallest font size a directory print is made in, in points.
inline constexpr qreal kSmallestPrintPoints = 7.0;

// The font, made smaller (down to kSmallestPrintPoints) and the page turned
// to landscape where needed, so that a whole directory line fits across the
// printer's page.
QFont fitDirectoryPrint(QPrinter& printer, const QFont& font);

// Prints the display list on the printer as a job of that name, its font
// fitted to the page (fitDirectoryPrint); statusOf
// gives each entry's status byte. Returns the pages printed, -1 when the job
// could not be started.
int printDirectory(QPrinter& printer, const QString& jobName, const QFont& font, const DisplayList& shown,
                   const std::function<std::uint8_t(std::uint32_t)>& statusOf);

}  // namespace corvan::browser
