// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the engine's main window, every dialog and the help window,
// grabbed to PNG files in the folder given on the command line. Runs in a
// scratch configuration of its own.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <corvan/platform/help.h>
#include <corvan/shared/request_table.h>

#include "app/dialogs/engine_dialogs.h"
#include "app/main_window.h"
#include "app/runtime.h"
#include "broadcast/file_reception.h"
#include "broadcast/request_table.h"
#include "core/colours.h"
#include "core/command_ids.h"
#include "requests/upload_status.h"
#include "../../harness/shot_palette.h"

using namespace corvan::engine;

namespace {

// Keeps the event loop running for the full time instead of stopping when it is idle, so that
// delayed layout, painting and timers get their turn. Each pass handles events for at most about
// 10 ms.
void settle(int ms = 150) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Grabs the widget's own content, without the window frame, once pending painting has been done.
// The result is returned so that the caller can count failures.
bool save(QWidget& w, const std::filesystem::path& file) {
  settle();
  const bool ok = w.grab().save(QString::fromStdString(file.string()), "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
  return ok;
}

}  // namespace

// Returns 2 without an output folder, and 1 when the scratch folder cannot be made or a counted
// picture failed. A failed picture does not stop the ones after it.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  // Made absolute before the working directory moves into the scratch folder; a relative path
  // would then point there, and the pictures would be deleted with it.
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  // Has to be a writable array, since mkdtemp puts the final name in place of the X characters.
  char tmpl[] = "/tmp/cvs-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const std::filesystem::path root = tmpl;
  std::filesystem::create_directories(root / "sat");
  ::setenv("CORVAN_HOME", root.c_str(), 1);
  ::setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
  if (const char* source = std::getenv("CORVAN_SOURCE_DIR"))
    ::setenv("CORVAN_HELP_DIR", (std::filesystem::path(source) / "resources" / "help").c_str(), 1);
  // The temporary stream closes at the end of this statement, so the settings are complete on disk
  // before the main window starts. COM1 names a path inside the scratch folder that is not created
  // here.
  std::ofstream(root / "CORVAN.INI")
      << "[General]\nSatellites=3\nComms Settings=1\n[Station]\nCallsign=G0ABC\n"
         "[Satellite 1]\nName=AO-16\nSatellite Directory=" << (root / "sat").string()
      << "\nComms Setting=Radio\nBBS Callsign=PACSAT-12\nBdcst Callsign=PACSAT-11\nRun Postie=0\n"
         "[Satellite 2]\nName=UO-22\n[Satellite 3]\nName=KO-23\n"
         "[Comms 1]\nName=Radio\n[Ports]\nCOM1=" << (root / "no-tnc").string() << "\n";

  QApplication app(argc, argv);
  corvan::testing::useShotPalette(app);
  app::MainWindow w;
  w.start("AO-16");
  w.resize(760, 460);
  Engine& engine = w.runtime().engine();
  // Relative file names from here on resolve inside the scratch satellite folder.
  std::filesystem::current_path(root / "sat");
  obtainRequestTable(engine);
  SetRequestStatus(engine, 0x3C1, corvan::shared::request_status::kPriority);
  SetRequestStatus(engine, 0x3C4, corvan::shared::request_status::kAuto);
  SetRequestStatus(engine, 0x3C9, corvan::shared::request_status::kMine);
  // Opening may give no slot; then the pane line is skipped, and the dialogs below are made with
  // slot 0.
  const auto slot = openSlot(engine, 0x3C4);
  if (slot) w.slotPane(*slot, slotPaneText(engine.broadcast.files.downloads[static_cast<std::size_t>(*slot)]));
  w.slotPane(1, "     3C1   3  62   4810");
  w.log(kGreen, "     3C1 P T:G0ABC      F:W1XYZ      Pass report");
  w.log(kBlack, "     3C2 G T:ALL        F:KA9ABC     Keps for this week");
  w.log(kDarkRed, "Queue: W1XYZ G0ABC");
  w.log(kBlue, "Gateway Initialised");
  w.status(StatusPane::Directory, "DIR 3 holes");
  w.status(StatusPane::AutoRequest, "AUTO 3C4");
  // Sample figures go straight into the engine's state without any traffic behind them: 1200
  // seconds are 20 minutes and 900 are 15.
  engine.settings.autoSaveSeconds = 1200;
  engine.settings.inactivitySeconds = 900;
  engine.broadcast.helmsman.downlinkOffset = -40;
  engine.kiss.received = 18234;
  engine.serial.smackMode = true;
  save(w, out / "main-window.png");

  // Follows the column layout of a directory line, because dialogs that work on a clicked line
  // take their file from it.
  const std::string line = "     3C1 P T:G0ABC      F:W1XYZ      Pass report";
  const std::pair<int, const char*> dialogs[] = {
      {dialog_id::kGeneralSetup, "general-setup"},     {dialog_id::kTncSettings, "tnc-settings"},
      {dialog_id::kBroadcastOptions, "broadcast-options"}, {dialog_id::kTemporarySettings, "temporary-settings"},
      {dialog_id::kFillFile, "fill-file"},             {dialog_id::kFileInformation, "file-information"},
      {dialog_id::kSetState, "set-state"},             {dialog_id::kSelectSatellite, "select-satellite"},
      {dialog_id::kInformation, "information"},        {dialog_id::kAbout, "about"}};
  int failed = 0;
  for (auto [id, name] : dialogs) {
    auto d = dialogs::makeEngineDialog(engine, &w, id, slot.value_or(0), line);
    if (!d) {
      std::printf("FAILED no dialog %d\n", id);
      ++failed;
      continue;
    }
    // show() returns at once, whereas a modal exec() would wait for a user and hold up the loop.
    // Hiding the dialog afterwards keeps it off the whole-screen pictures.
    d->show();
    if (!save(*d, out / (std::string("dialog-") + name + ".png"))) ++failed;
    d->hide();
  }
  // The whole screen: the main window with Temporary Settings over it.
  {
    auto d = dialogs::makeEngineDialog(engine, &w, dialog_id::kTemporarySettings);
    // Fixed positions make the overlap certain: the window was sized 760 by 460 at the origin, and
    // the dialog's corner at 420,160 lies inside it.
    w.move(0, 0);
    d->move(420, 160);
    d->show();
    settle(300);
    // Window id 0 means the whole screen, so this picture shows both windows as they overlap,
    // which grabbing one widget cannot do.
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((out / "screen-window-and-dialog.png").string()), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", (out / "screen-window-and-dialog.png").c_str());
    if (!ok) ++failed;
  }
  // Upload Status during an upload, beside the main window.
  {
    // The figures have to agree with each other: 5120 bytes in all less 2048 already sent leaves
    // 3072. They are set before the window opens on them.
    auto& u = engine.requestState.upload;
    u.fileName = "104.PUL";
    u.length = 5120;
    u.position = 2048;
    u.bytesToUpload = 3072;
    w.move(0, 0);
    openUploadWindow(engine);
    settle(400);
    const auto file = out / "screen-upload-status.png";
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file.string()), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    if (!ok) ++failed;
    uploadWindowMinimised(engine);
  }
  w.showHelp(210);
  // The help window is looked up by its object name among the main window's children; not finding
  // it counts as a failure.
  if (auto* help = w.findChild<corvan::platform::HelpWindow*>(QStringLiteral("helpWindow"))) {
    if (!save(*help, out / "help-temporary-settings.png")) ++failed;
  } else {
    std::printf("FAILED no help window\n");
    ++failed;
  }
  // The process leaves the scratch folder before deleting it. The error code forms keep a failed
  // cleanup from throwing, and the exit code still depends only on the pictures.
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(root, ec);
  return failed == 0 ? 0 : 1;
}
