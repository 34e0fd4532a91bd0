// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the composer's window and dialogs: quill_screenshots <folder>.
// Uses the station in $CORVAN_HOME (or a small one made in the folder).
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <corvan/platform/profile.h>

#include "app/attach_dialog.h"
#include "app/name_dialog.h"
#include "app/quill_window.h"
#include "../harness/shot_palette.h"

namespace fs = std::filesystem;
using namespace corvan;

// Renders the composer's main window and its two dialogs into PNG files in the given folder, then
// quits by itself. The station folder and its settings are written before the window is built, and
// the window opens on a fixed reply command line. The pictures are taken from a timer once the
// event loop is running.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: quill_screenshots <folder>\n";
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out / "station");
  ::setenv("CORVAN_HOME", (out / "station").c_str(), 1);
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // QuillWindow needs them.
  std::ofstream(out / "station" / "CORVAN.INI")
      << "[Station]\nCallsign=N0CALL\n[General]\nCorvan Directory=" << (out / "station").string()
      << "\nSatellites=2\n[Satellite 1]\nName=AO-16\n[Satellite 2]\nName=UO-22\n";
  QApplication app(argc, argv);
  corvan::testing::useShotPalette(app);
  composer::QuillWindow w(platform::corvanIni(), "D~N1CALL\nS~AO-16\nT~Meeting on Sunday\nF~/tmp/x");
  w.show();
  auto save = [&](QWidget& widget, const char* name) {
    widget.grab().save(QString::fromStdString((out / name).string()));
  };
  QTimer::singleShot(200, &w, [&] {
    save(w, "quill-main.png");
    composer::AttachDialog a(w.composer().attachments(), *new fs::path(out), &w);
    a.show();
    // show() does not wait for painting; handling the pending events first lets the dialog settle
    // before it is grabbed.
    QApplication::processEvents();
    save(a, "quill-attach.png");
    composer::NameDialog n("N1CALL", &w);
    n.show();
    QApplication::processEvents();
    save(n, "quill-name.png");
    app.quit();
  });
  const int rc = app.exec();
  w.composer().closed();
  return rc;
}
