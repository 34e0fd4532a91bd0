// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/print.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "temp_home.h"

namespace corvan::platform {
namespace {

// Checks how a printer name is cut from a device string and how a job falls back to a PDF when the
// machine has no printer. The fixture sets up a scratch home first, then asks for the one
// QApplication that the tests in this process share. That object is created on first use and not
// deleted here, and its argc and argv are static because Qt needs them for as long as it lives.
QApplication& app() {
  static int argc = 1;
  static char name[] = "print_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

class PrintTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    app();
  }
};

TEST_F(PrintTest, DeviceNameIsTheFirstField) {
  EXPECT_EQ(devicePrinterName("HP LaserJet III,HPPCL,LPT1:"), "HP LaserJet III");
  EXPECT_EQ(devicePrinterName("  Epson  "), "Epson");
  EXPECT_EQ(devicePrinterName(",drv,port"), "");
  EXPECT_EQ(devicePrinterName(""), "");
}

TEST_F(PrintTest, WithoutPrintersAPdfGoesToTheGivenFolder) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  writeFile(home() / "WIN.INI", "[windows]\ndevice=No Such Printer,HPPCL,LPT1:\n");
  PrinterChoice c = choosePrinter(root(), "TAVO.pdf");
  ASSERT_EQ(c.kind, PrinterChoice::Kind::PdfFile);
  ASSERT_TRUE(c.printer);
  EXPECT_EQ(c.pdfPath.toStdString(), (root() / "TAVO.pdf").string());
  {
    // The painter has its own block because its destructor ends the print job, and the PDF is
    // complete on disk only after that.
    QPainter p(c.printer.get());
    ASSERT_TRUE(p.isActive());
    p.drawText(100, 100, "FileNum");
  }
  EXPECT_EQ(readFile(root() / "TAVO.pdf").substr(0, 4), "%PDF");

  EXPECT_EQ(choosePrinter(root() / "missing", "x.pdf").kind, PrinterChoice::Kind::None);
}

}  // namespace
}  // namespace corvan::platform
