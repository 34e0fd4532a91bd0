// SPDX-License-Identifier: GPL-3.0-or-later
// Printing in place of the printer device context of WIN.INI: the printer
// named in [windows] "device" ("name,driver,port"), else the system's default
// printer, else a PDF file in a folder the caller gives (the satellite
// directory).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <QString>

class QPrinter;

namespace corvan::platform {

// The printer name of a WIN.INI device value: the text before the first
// comma, trimmed ("HP LaserJet,HPPCL,LPT1:" -> "HP LaserJet").
std::string devicePrinterName(std::string_view device);

struct PrinterChoice {
  enum class Kind { None, Named, Default, PdfFile };
  std::unique_ptr<QPrinter> printer;  // null only for Kind::None
  Kind kind = Kind::None;
  QString pdfPath;  // for PdfFile
};

// Chooses the printer as above. The PDF is pdfDir/pdfFileName; Kind::None
// (the caller shows "Error getting HDC") when even that folder is missing.
PrinterChoice choosePrinter(const std::filesystem::path& pdfDir, const QString& pdfFileName);

}  // namespace corvan::platform
