// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of Lectern's window showing a sample message:
// lectern_screenshot <file.png> [--print | --setup] (run under a display or
// Xvfb). With --setup the picture is of the Printer Setup dialog.
// With --print the message is also printed as the Print button does, with
// the settings of $CORVAN_HOME/CORVAN.INI, and the PDF's path (when no
// printer took it) is written out.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>

#include <corvan/platform/profile.h>

#include "app/lectern_window.h"
#include "app/printer_setup_dialog.h"
#include "../harness/shot_palette.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  corvan::testing::useShotPalette(app);
  if (argc < 2) return 2;
  const auto dir = std::filesystem::temp_directory_path() / "lectern-screenshot";
  std::filesystem::create_directories(dir);
  const auto msg = dir / "1A2B.MSG";
  {
    std::ofstream out(msg, std::ios::binary);
    out << "Hello Bob,\r\n\r\nThanks for the contact on the last pass. Signals were good\r\n"
           "all the way to the horizon.\r\n\r\n73 de Alice\r\n";
    // A long line, and enough lines for a few printed pages.
    out << std::string(150, '=') << "\r\n";
    for (int i = 1; i <= 150; ++i) out << "Line " << i << " of the log\r\n";
  }
  const bool print = argc > 2 && std::string(argv[2]) == "--print";
  corvan::display::LecternWindow window(print ? corvan::platform::corvanIni()
                                              : corvan::platform::Profile(dir / "CORVAN.INI"));
  if (!window.start("F~" + msg.string() + "\nS~AO-16\nN~6699\nD~G4KLX\nA~W1AW\nT~Pass report\nK~QSO\n")) return 1;
  window.resize(640, 420);
  window.show();
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (argc > 2 && std::string(argv[2]) == "--setup") {
    auto* dialog = new corvan::display::PrinterSetupDialog(corvan::platform::Profile(dir / "CORVAN.INI"), &window);
    dialog->show();
    QTimer::singleShot(500, dialog, [&app, dialog, out] {
      dialog->grab().save(out);
      app.quit();
    });
    return app.exec();
  }
  QTimer::singleShot(500, &window, [&] {
    window.grab().save(out);
    if (print) {
      window.runCommand(104);
      std::printf("%s\n", window.lastPdf().toLocal8Bit().constData());
    }
    app.quit();
  });
  return app.exec();
}
