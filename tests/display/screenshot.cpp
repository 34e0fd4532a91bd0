// Writes a picture of Lectern's window showing a sample message:
// lectern_screenshot <file.png> (run under a display or Xvfb).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include <corvan/platform/profile.h>

#include "app/lectern_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const auto dir = std::filesystem::temp_directory_path() / "lectern-screenshot";
  std::filesystem::create_directories(dir);
  const auto msg = dir / "1A2B.MSG";
  std::ofstream(msg, std::ios::binary)
      << "Hello Bob,\r\n\r\nThanks for the contact on the last pass. Signals were good\r\n"
         "all the way to the horizon.\r\n\r\n73 de Alice\r\n";
  corvan::display::LecternWindow window(corvan::platform::Profile(dir / "CORVAN.INI"));
  if (!window.start("F~" + msg.string() + "\nS~AO-16\nN~6699\nD~G4KLX\nA~W1AW\nT~Pass report\nK~QSO\n")) return 1;
  window.resize(640, 420);
  window.show();
  const QString out = QString::fromLocal8Bit(argv[1]);
  QTimer::singleShot(500, &window, [&] {
    window.grab().save(out);
    app.quit();
  });
  return app.exec();
}
