// SPDX-License-Identifier: GPL-3.0-or-later
// corvan-dde: a command-line client of the suite's data-exchange service.
//   corvan-dde advise  SERVICE TOPIC ITEM FORMAT [COUNT]   print each advise as hex
//   corvan-dde request SERVICE TOPIC ITEM FORMAT           print the item's data as hex
//   corvan-dde poke    SERVICE TOPIC ITEM TEXT             poke TEXT (format "TEXT")
// Example: corvan-dde advise Orbiter Receive TLM AX25KISS
// Exit status: 0 done, 1 refused or no data, 2 no such service, 3 disconnected, 64 usage.
#include <corvan/platform/dde.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <corvan/platform/program_info.h>

namespace {

void printHex(const char* tag, const std::vector<std::uint8_t>& data) {
  std::printf("%s ", tag);
  for (auto b : data) std::printf("%02X", b);
  std::printf("\n");
  std::fflush(stdout);
}

const corvan::platform::ProgramHelp kHelp{"corvan-dde",
    "Usage: corvan-dde advise SERVICE TOPIC ITEM FORMAT [COUNT]\n"
    "       corvan-dde request SERVICE TOPIC ITEM FORMAT\n"
    "       corvan-dde poke SERVICE TOPIC ITEM TEXT\n"
    "A command-line client of the suite's data-exchange service.\n"
    "\n"
    "  advise      print each advise of ITEM as hex (COUNT of them, else until the end)\n"
    "  request     print the item's data as hex\n"
    "  poke        send TEXT (format \"TEXT\")\n"
    "\n"
    "Example: corvan-dde advise Orbiter Receive TLM AX25KISS\n"
    "\n"
    "Exit status: 0 done, 1 refused or no data, 2 no such service, 3 disconnected,\n"
    "64 usage.\n"};

int usage() {
  std::fputs(kHelp.text, stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  QCoreApplication app(argc, argv);
  if (argc < 6) return usage();
  const std::string cmd = argv[1];
  corvan::platform::dde::Client client;
  if (!client.connect(argv[2], argv[3])) {
    std::fprintf(stderr, "corvan-dde: no conversation with %s/%s\n", argv[2], argv[3]);
    return 2;
  }
  if (cmd == "request") {
    auto data = client.request(argv[4], argv[5]);
    if (!data) return 1;
    printHex("data", *data);
    return 0;
  }
  if (cmd == "poke") {
    std::string text = argv[5];
    return client.poke(argv[4], "TEXT", std::vector<std::uint8_t>(text.begin(), text.end())) ? 0 : 1;
  }
  if (cmd == "advise") {
    long count = argc > 6 ? std::strtol(argv[6], nullptr, 10) : -1;
    if (!client.adviseStart(argv[4], argv[5])) return 1;
    std::printf("connected\n");
    std::fflush(stdout);
    for (long n = 0; count < 0 || n < count; ++n) {
      std::optional<corvan::platform::dde::Client::Advise> a;
      while (!a) {
        a = client.waitForAdvise(1000);
        if (!a && !client.isConnected()) return 3;
      }
      printHex("advise", a->data);
    }
    return 0;
  }
  return usage();
}
