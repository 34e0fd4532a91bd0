// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quill_app.h"

#include <QApplication>

#include <filesystem>

#include <corvan/platform/profile.h>
#include <corvan/platform/signals.h>

#include "app/quill_window.h"
#include "core/start_args.h"

namespace corvan::composer {

int runQuill(int argc, char** argv) {
  platform::catchCloseSignals();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);
  QuillWindow window(platform::corvanIni(), commandLineFromArgs(argc, argv));
  // The Corvan directory is the composer's working folder (the Attach Files
  // dialog starts there).
  std::error_code ec;
  std::filesystem::current_path(window.composer().corvanDir(), ec);
  window.show();

  platform::closeOnSignals(&window, [&window] { window.close(); });
  return app.exec();
}

}  // namespace corvan::composer
