// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of Cabinet's list window in each fixed view, for looking
// at: screenshots <folder>. Builds its own satellite folder with a store file
// (fixtures from store_fixture.h), so it needs no station.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPixmap>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <corvan/platform/profile.h>
#include <corvan/shared/request_table.h>

#include "app/main_window.h"
#include "core/commands.h"
#include "store_fixture.h"
#include "../harness/shot_palette.h"

using namespace corvan;
using namespace corvan::browser;

// Builds a throwaway station on disk, opens the main window on it and saves pictures of views and
// dialogs plus a PDF of the directory print. The files come first, because the window reads its
// settings and entries from them when it is created and started. Views are grabbed directly;
// dialogs arrive through a hook that grabs and rejects them, and printing goes through a second
// hook that supplies a PDF printer. The pictures go to the folder named on the command line and
// stay, while the station tree is removed at the end.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const auto root = fixture::freshFolder("shots");
  // Set before the application and window exist, and pointed into the temporary tree, so the
  // folder goes away with the rest.
  setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  std::filesystem::create_directories(root / "run");
  const auto sat = root / "sat";
  std::filesystem::create_directories(sat / "msg");
  const auto ini = root / "CORVAN.INI";
  // The stream is a temporary and is closed at the end of the statement, so the whole text is on
  // disk before the profile is read.
  std::ofstream(ini) << "[Station]\nCallsign=G4KLX\n[General]\nSatellites=1\nCorvan Directory=" << root.string()
                     << "\n[Satellite 1]\nName=AO-16\nSatellite Directory=" << sat.string()
                     << "\nMessage Directory=" << (sat / "msg").string() << "\n";
  // The limit splits the generated sizes: entry 18 has 300 + 18 * 2713 = 49134 and entry 19 has
  // 51847, so entries 19 to 39 lie above 50000.
  std::ofstream(root / "CABINET.EQN") << "[Big files]{FILESIZE > 50000 }\n[Mine]{STATUS = MINE }\n";

  std::vector<fixture::FixtureEntry> entries;
  const char* sources[] = {"G0ABC", "G4KLX", "G4KLX", "VK2XYZ", "JA1ABC"};
  const char* dests[] = {"ALL", "G4KLX", "G0ABC", "", "SP"};
  const char* titles[] = {"Weekly keps bulletin for all amateur satellites", "Re: schedule", "Picture of the antenna",
                          "", "Beacon log"};
  // Forty entries with numbers 7 apart. Sources and destinations repeat every 5 entries but titles
  // every 10, so the combinations vary down the list.
  for (int i = 0; i < 40; ++i) {
    fixture::FixtureEntry e;
    e.fileNumber = 0x3A00 + static_cast<std::uint32_t>(i) * 7;
    e.source = sources[i % 5];
    // An empty string in the table means that the item is left out of the record, not written
    // empty; e.destination then keeps its default of no value.
    if (dests[i % 5][0] != '\0') e.destination = std::string(dests[i % 5]);
    if (titles[(i / 2) % 5][0] != '\0') e.title = std::string(titles[(i / 2) % 5]);
    e.keywords = i % 3 == 0 ? std::optional<std::string>("KEPS NASA") : std::nullopt;
    e.fileSize = 300u + static_cast<std::uint32_t>(i) * 2713u;
    e.uploadTime = 1000000000u + static_cast<std::uint32_t>(i) * 5400u;
    e.name = "F" + std::to_string(i);
    entries.push_back(e);
  }
  fixture::writeStoreFile(sat, 0, entries);
  // Number and size must repeat the loop's formulas for i = 3: number 0x3A15 and size 8439, with
  // the first 2000 bytes missing. A change there has to be made here too.
  fixture::writeHoleList(sat, 0x3A00 + 7 * 3, 300u + 3 * 2713u, {{0, 2000}});
  // An empty file is enough to have a message on disk; 0x3A0E is the entry for i = 2.
  fixture::writeBytes(sat / "msg" / "3A0E.MSG", {});
  // Statuses that make every fixed view show something.
  std::vector<std::uint8_t> inf(shared::kRequestTableSize, 0);
  const std::pair<std::uint32_t, std::uint8_t> statuses[] = {
      {0x3A00, 0x83}, {0x3A07, 0x93}, {0x3A0E, 0x13}, {0x3A15, 0x99}, {0x3A1C, 0x8A}, {0x3A23, 0x81}, {0x3A2A, 0x97}};
  // The seven numbers are those of the first seven entries, i = 0 to 6. The rest of the table
  // stays zero.
  for (std::size_t i = 0; i < std::size(statuses); ++i)
    shared::writeRequestRecord(inf, i, {statuses[i].first, 100, statuses[i].second});
  fixture::writeBytes(sat / "TAVO.INF", inf);

  // Qt needs the application object before a widget or pixmap is made. The palette follows before
  // the window is built, so the window starts out with it.
  QApplication app(argc, argv);
  corvan::testing::useShotPalette(app);
  MainWindow w(platform::Profile(ini), MainWindow::Options{false});
  // A fixed size keeps the pictures comparable from run to run.
  w.resize(720, 420);
  w.show();
  w.start("AO-16");
  const char* views[] = {"Newest downloaded files", "Changes to the directory", "All files", "Requested Downloads",
                         "Big files"};
  int n = 0;
  for (const char* v : views) {
    w.chooseView(v);
    // Compared as a string, because comparing two char pointers would compare addresses.
    if (std::string(v) == "All files") {
      // Select the fourth line so the highlight and its lit button show.
      for (int i = 0; i < 3; ++i) w.cursor().down();
    }
    // Handles the queued updates from the view change and cursor moves first, so the picture shows
    // their result.
    app.processEvents();
    const QPixmap pm = w.grab();
    // The counter is raised before use, so the files run from cabinet-view-1.png to
    // cabinet-view-5.png in the order of the views array.
    const auto file = out / ("cabinet-view-" + std::to_string(++n) + ".png");
    pm.save(QString::fromStdString(file.string()));
    std::printf("%s: %s (%d entries)\n", file.c_str(), v, w.shown().count());
  }
  // Each dialog, as it opens over the window, and the directory print.
  w.chooseView("All files");
  // The picture is named after the dialog's object name, so two dialogs with the same name would
  // overwrite each other. Rejecting the dialog lets the run go on without a user and without
  // accepting changes.
  w.dialogShown = [&](QDialog& d) {
    d.show();
    app.processEvents();
    const auto file = out / ("cabinet-" + d.objectName().toStdString() + ".png");
    d.grab().save(QString::fromStdString(file.string()));
    std::printf("%s: %s\n", file.c_str(), d.windowTitle().toUtf8().constData());
    d.reject();
  };
  for (int command : {cmd::kSatellite, cmd::kInformation, cmd::kStatistics, cmd::kCustomSearch, cmd::kFindByNumber,
                      cmd::kGeneralSetup})
    w.runCommand(command);
  // From here on no dialog is grabbed; the print that follows has a hook of its own.
  w.dialogShown = nullptr;
  // Stands in for the user's choice of printer. The same path goes to the printer as its output
  // file and into the choice as pdfPath, and the unique_ptr hands the printer to the caller.
  w.printerChooser = [&out](const std::filesystem::path&, const QString& name) {
    platform::PrinterChoice c;
    c.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    c.printer->setOutputFormat(QPrinter::PdfFormat);
    c.pdfPath = QString::fromStdString((out / name.toStdString()).string());
    c.printer->setOutputFileName(c.pdfPath);
    c.kind = platform::PrinterChoice::Kind::PdfFile;
    return c;
  };
  w.runCommand(cmd::kPrint);
  std::printf("%s: directory print\n", w.lastPdf().toUtf8().constData());
  // The window is closed before its station folder is deleted beneath it.
  w.close();
  std::filesystem::remove_all(root);
  return 0;
}
