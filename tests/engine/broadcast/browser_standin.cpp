// SPDX-License-Identifier: GPL-3.0-or-later
// A small stand-in for the browser's side of the request table, for the
// two-program test:   browser_standin SATELLITE
// It registers "Cabinet [SATELLITE]" and answers the engine's messages as the
// browser does (+1000 its handle, +1001 take a private copy), and the test's
// own commands:
//   0x600 join: use the engine's table if "TAVO [SATELLITE]" runs, else own
//         one (all zero); returns the handle
//   0x601 wParam file number: returns its status byte (0xFF without a table)
//   0x602 wParam file number, lParam code: sets the status as the browser does
//   0x603 leave: tells the engine (+1001), writes TAVO.INF when owner, frees, quits
//   0x604 returns 1 when it owns its block
//   0x606 returns the file number of the last directory entry posted to it
//         (+1002 with the 183-byte block inside the message), 0 when none
//   0x605 wParam message, lParam value: sends that message to the engine with
//         wParam = lParam = value and returns the engine's answer (messages no
//         program of the suite sends, sent here as an outside program would)
#include <corvan/platform/bus.h>
#include <corvan/platform/memory.h>
#include <corvan/shared/dir_entry_block.h>
#include <corvan/shared/messages.h>
#include <corvan/shared/request_table.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <string>

using namespace corvan;
namespace msg = shared::messages;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 64;
  const std::string engineTitle = std::string("TAVO [") + argv[1] + "]";
  platform::BlockHandle handle = 0;
  bool owner = false;
  std::int32_t lastEntry = 0;

  auto sendEngine = [&](std::uint32_t m, std::uint32_t w = 0, std::int32_t l = 0) -> std::int32_t {
    auto to = platform::findWindow("TAVO:MAIN", engineTitle);
    return to ? platform::sendMessage(*to, platform::BusMessage{m, w, l, {}}) : 0;
  };

  platform::BusEndpoint endpoint("Cabinet", std::string("Cabinet [") + argv[1] + "]",
                                 [&](const platform::BusMessage& m) -> std::int32_t {
    switch (m.msg) {
      case msg::kGetRequestTable:
        return static_cast<std::int32_t>(handle);
      case msg::kReleaseRequestTable: {
        if (owner) return 0;
        const platform::BlockHandle copy = platform::globalAlloc(shared::kRequestTableSize);
        auto from = platform::globalLock(handle);
        auto to = platform::globalLock(copy);
        if (from && to) std::copy_n(from->data(), std::min(from->size(), to->size()), to->data());
        handle = copy;
        owner = true;
        return 0;
      }
      case 0x600:
        handle = static_cast<platform::BlockHandle>(sendEngine(msg::kGetRequestTable));
        owner = handle == 0;
        if (owner) handle = platform::globalAlloc(shared::kRequestTableSize);
        return static_cast<std::int32_t>(handle);
      case 0x601: {
        auto lock = platform::globalLock(handle);
        return lock ? shared::lookupStatusByte(lock->bytes(), m.wParam) : 0xFF;
      }
      case 0x602: {
        auto lock = platform::globalLock(handle);
        return lock && shared::SetFileStatus(lock->bytes(), m.wParam, static_cast<std::uint8_t>(m.lParam), 1) ? 1 : 0;
      }
      case 0x603:
        sendEngine(msg::kReleaseRequestTable);
        if (owner) {
          if (auto lock = platform::globalLock(handle))
            shared::writeTavoInf("TAVO.INF", lock->bytes(), shared::ChangedFlag::Clear);
          platform::globalFree(handle);
        }
        handle = 0;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return 1;
      case msg::kNewDirEntry:
        if (auto e = shared::decodeDirEntryBlock(m.payload)) lastEntry = static_cast<std::int32_t>(e->fileNumber);
        return 0;
      case 0x606:
        return lastEntry;
      case 0x604:
        return owner ? 1 : 0;
      case 0x605:
        return sendEngine(static_cast<std::uint32_t>(m.wParam), static_cast<std::uint32_t>(m.lParam), m.lParam);
      case platform::WM_CLOSE:
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return 1;
      default:
        return 0;
    }
  });
  if (!endpoint.isRegistered()) return 2;
  return app.exec();
}
