// SPDX-License-Identifier: GPL-3.0-or-later
// orbiter-client: subscribes to the engine's telemetry ("Orbiter",
// "Receive", "TLM", format "AX25KISS") and writes every frame, or pokes a
// line of text into the engine's message log.
#include <corvan/platform/dde.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include <corvan/ddeclient/options.h>

#include <corvan/platform/program_info.h>

namespace {

using corvan::ddeclient::Output;

// Connects to the engine's telemetry service and runs one of three modes chosen on the command
// line. Poke and request make a single exchange and exit; watch starts an advise loop and passes
// each frame to writeFrame, which flushes every time so that a reader on a pipe gets frames as
// they arrive. Frames go to standard output and messages to standard error.
void writeFrame(const std::vector<std::uint8_t>& data, Output output) {
  if (output == Output::Raw) {
    std::fwrite(data.data(), 1, data.size(), stdout);
  } else {
    std::printf("%s\n", corvan::ddeclient::hexLine(data).c_str());
  }
  std::fflush(stdout);
}

}  // namespace

namespace {

const corvan::platform::ProgramHelp kHelp{"orbiter-client", corvan::ddeclient::kUsage};

}  // namespace

int main(int argc, char** argv) {
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, kHelp)) return *done;
  QCoreApplication app(argc, argv);
  // Copied after QCoreApplication is built, since Qt may remove arguments it recognises from argc
  // and argv.
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto options = corvan::ddeclient::parseOptions(args);
  if (!options) {
    std::fputs(corvan::ddeclient::kUsage, stderr);
    return 64;
  }
  namespace dde = corvan::platform::dde;
  dde::Client client;
  if (!client.connect("Orbiter", "Receive", options->timeoutMs)) {
    std::fprintf(stderr, "orbiter-client: the engine's telemetry service is not running\n");
    return 2;
  }
  switch (options->mode) {
    case corvan::ddeclient::Mode::Poke: {
      // The bytes are the text alone, with no terminating zero.
      const std::vector<std::uint8_t> text(options->text.begin(), options->text.end());
      if (!client.poke("Receive", "TEXT", text, options->timeoutMs)) {
        std::fprintf(stderr, "orbiter-client: the engine refused the text\n");
        return 1;
      }
      return 0;
    }
    case corvan::ddeclient::Mode::Request: {
      auto data = client.request("TLM", "AX25KISS", options->timeoutMs);
      if (!data) {
        std::fprintf(stderr, "orbiter-client: no telemetry frame yet\n");
        return 1;
      }
      writeFrame(*data, options->output);
      return 0;
    }
    case corvan::ddeclient::Mode::Watch:
      // Watch leaves the switch and goes on below; the other two modes have returned by then.
      break;
  }
  if (!client.adviseStart("TLM", "AX25KISS", options->timeoutMs)) {
    std::fprintf(stderr, "orbiter-client: the engine refused the advise loop\n");
    return 1;
  }
  // Status on standard error keeps a --raw stream clean.
  std::fprintf(stderr, "orbiter-client: waiting for telemetry\n");
  // A negative count never ends the loop; --count 3 runs it for n = 0, 1 and 2.
  for (long n = 0; options->count < 0 || n < options->count; ++n) {
    std::optional<dde::Client::Advise> advise;
    while (!advise) {
      advise = client.waitForAdvise(1000);
      // An empty wait alone is simply repeated. The connection is looked at after each one, so an
      // engine that has gone is noticed after about a second.
      if (!advise && !client.isConnected()) return 3;
    }
    writeFrame(advise->data, options->output);
  }
  return 0;
}
