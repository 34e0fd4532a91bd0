// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/print.h>

#include <corvan/platform/profile.h>

#include <QPrinter>
#include <QPrinterInfo>

#include "../text_util.h"

namespace corvan::platform {

// Chooses where to print, in a fixed order: the printer named by the "device" entry, the system's
// default printer, then a PDF file in the given folder. The entry is a comma-separated list whose
// first field is the name, so "Laser,PS,LPT1:" yields "Laser".
std::string devicePrinterName(std::string_view device) {
  return std::string(detail::trimBlanks(device.substr(0, device.find(','))));
}

PrinterChoice choosePrinter(const std::filesystem::path& pdfDir, const QString& pdfFileName) {
  PrinterChoice choice;
  const std::string name = devicePrinterName(winIni().getString("windows", "device", "", 255));
  if (!name.empty()) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    // A null info means the system knows no printer of that name, so the search goes on to the
    // default one.
    if (!info.isNull()) {
      choice.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      choice.kind = PrinterChoice::Kind::Named;
      return choice;
    }
  }
  QPrinterInfo fallback = QPrinterInfo::defaultPrinter();
  if (!fallback.isNull()) {
    choice.printer = std::make_unique<QPrinter>(fallback, QPrinter::HighResolution);
    choice.kind = PrinterChoice::Kind::Default;
    return choice;
  }
  std::error_code ec;
  // With no usable folder the choice goes back without a printer, so callers must test for that.
  if (pdfDir.empty() || !std::filesystem::is_directory(pdfDir, ec)) return choice;
  choice.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  choice.pdfPath = QString::fromStdString((pdfDir / pdfFileName.toStdString()).string());
  // The format is set explicitly so that the output is PDF even if the file name lacks that
  // suffix.
  choice.printer->setOutputFormat(QPrinter::PdfFormat);
  choice.printer->setOutputFileName(choice.pdfPath);
  choice.kind = PrinterChoice::Kind::PdfFile;
  return choice;
}

}  // namespace corvan::platform
