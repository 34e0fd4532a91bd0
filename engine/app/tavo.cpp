#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/tavo.h"

#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/main_window.h"
#include "app/replay_command.h"
#include "app/runtime.h"

namespace corvan::engine::app {

int runTavo(int argc, char** argv) {
  bool headless = false;
  bool waitForDisk = true;
  std::string replayFile;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0)
      headless = true;
    else if (std::strcmp(argv[i], "--no-sync") == 0)
      waitForDisk = false;
    else if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc)
      replayFile = argv[++i];
    else
      words.emplace_back(argv[i]);
  }
  // The command line is the satellite name, however the words were passed.
  std::string commandLine;
  for (const auto& w : words) commandLine += (commandLine.empty() ? "" : " ") + w;

  if (!replayFile.empty()) return runReplay(replayFile, commandLine, waitForDisk);
  if (headless) return runHeadless(commandLine);

  QApplication app(argc, argv);
  if (handOverToRunningInstance()) return 0;
  MainWindow window;
  window.start(commandLine);
  return app.exec();
}

}  // namespace corvan::engine::app
