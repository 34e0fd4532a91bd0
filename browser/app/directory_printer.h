// Printing the display list: the file number and the list line of every
// entry, under a header line, on as many pages as it takes.
#pragma once

#include <QFont>
#include <QString>

#include "core/dialog_texts.h"

class QPrinter;

namespace corvan::browser {

inline constexpr const char* kDirectoryPrintJob = "Cabinet - Directory Print";

// Prints the display list on the printer as a job of that name; statusOf
// gives each entry's status byte. Returns the pages printed, -1 when the job
// could not be started.
int printDirectory(QPrinter& printer, const QString& jobName, const QFont& font, const DisplayList& shown,
                   const std::function<std::uint8_t(std::uint32_t)>& statusOf);

}  // namespace corvan::browser
