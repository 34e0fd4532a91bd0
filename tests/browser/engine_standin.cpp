// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the engine's side of the request-table hand-over, on the
// real program bus and shared blocks: registers "TAVO:MAIN" / "TAVO [AO-16]".
//
//   engine_standin owner   allocates the table (file 0x100 PRIORITY) and
//                          answers the browser's requests for it
//   engine_standin user    asks the browser for its table at start
//
// It prints one line per event ("ready", "flush", "release", "copied",
// "handle <h>") and takes commands on stdin: "status <n>" prints the status
// byte of file n, "post <n> <destination> <type>" posts a new directory
// entry to the browser, "info <n>" asks for the File Information texts of
// file n (printed as "info 77 <id>=<text> ..."), "close" sends the browser
// WM_CLOSE, "quit" ends.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <corvan/platform/bus.h>
#include <corvan/platform/memory.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

using namespace corvan;
namespace msg = shared::messages;

namespace {
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "owner";
  platform::BlockHandle table = 0;
  bool owner = false;
  if (mode == "owner") {
    table = platform::globalAlloc(shared::kRequestTableSize);
    owner = true;
    if (auto lock = platform::globalLock(table)) shared::SetFileStatus(lock->bytes(), 0x100, 9, 1000);
  }
  platform::BusEndpoint endpoint("TAVO:MAIN", "TAVO [AO-16]", [&](const platform::BusMessage& m) -> std::int32_t {
    switch (m.msg) {
      case msg::kGetRequestTable: return static_cast<std::int32_t>(table);
      case msg::kFlushDirectory: say("flush"); return 0;
      case msg::kReleaseRequestTable: {
        say("release");
        if (owner) return 0;
        const auto mine = platform::globalAlloc(shared::kRequestTableSize);
        auto from = platform::globalLock(table);
        auto to = platform::globalLock(mine);
        if (from && to) std::copy(from->bytes().begin(), from->bytes().end(), to->bytes().begin());
        table = mine;
        owner = true;
        say("copied");
        return 0;
      }
      case msg::kFileInformation: {
        // The browser's answer: per text a 16-bit control id, a length, the bytes.
        std::string out = "info " + std::to_string(m.wParam);
        for (std::size_t i = 0; i + 3 <= m.payload.size();) {
          const int id = m.payload[i] | (m.payload[i + 1] << 8);
          const std::size_t n = m.payload[i + 2];
          if (i + 3 + n > m.payload.size()) break;
          out += " " + std::to_string(id) + "=" +
                 std::string(reinterpret_cast<const char*>(m.payload.data() + i + 3), n);
          i += 3 + n;
        }
        say(out);
        return 0;
      }
      default: return 0;
    }
  });
  if (mode == "user") {
    if (const auto browser = platform::findWindow("Cabinet", "Cabinet [AO-16]")) {
      platform::BusMessage m;
      m.msg = msg::kGetRequestTable;
      table = static_cast<platform::BlockHandle>(platform::sendMessage(*browser, m));
    }
    say("handle " + std::to_string(table));
  }
  say("ready");

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    std::string line;
    if (!std::getline(std::cin, line) || line == "quit") {
      if (owner && table) platform::globalFree(table);
      app.quit();
      return;
    }
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "status") {
      std::uint32_t n = 0;
      in >> std::hex >> n;
      auto lock = platform::globalLock(table);
      say("status " + std::to_string(lock ? shared::lookupStatusByte(lock->bytes(), n) : -1));
    } else if (command == "close") {
      platform::BusMessage m;
      m.msg = platform::WM_CLOSE;
      const auto browser = platform::findWindow("Cabinet", "Cabinet [AO-16]");
      if (browser) platform::sendMessage(*browser, m);
      say(browser ? "closing" : "no browser");
    } else if (command == "info") {
      platform::BusMessage m;
      m.msg = msg::kFileInformation;
      m.wParam = 77;
      std::uint32_t n = 0;
      in >> std::hex >> n;
      m.lParam = static_cast<std::int32_t>(n);
      const auto browser = platform::findWindow("Cabinet", "Cabinet [AO-16]");
      const auto answer = browser ? platform::sendMessage(*browser, m) : 0;
      if (answer == 0) say("no info");
    } else if (command == "post") {
      shared::DirEntryBlock e;
      int type = 0;
      in >> std::hex >> e.fileNumber >> e.destination >> std::dec >> type;
      e.fileType = static_cast<std::uint8_t>(type);
      e.source = "G0ABC";
      e.title = "Live entry";
      platform::BusMessage m;
      m.msg = msg::kNewDirEntry;
      const auto bytes = shared::encodeDirEntryBlock(e);
      m.payload.assign(bytes.begin(), bytes.end());
      const auto browser = platform::findWindow("Cabinet", "Cabinet [AO-16]");
      say(browser && platform::postMessage(*browser, m) ? "posted" : "not posted");
    }
  });
  return app.exec();
}
