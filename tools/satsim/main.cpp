// SPDX-License-Identifier: GPL-3.0-or-later
// satsim: a PACSAT satellite that speaks KISS, for demos and tests.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include <corvan/platform/program_info.h>
#include <corvan/satsim/describe.h>
#include <corvan/satsim/options.h>
#include <corvan/satsim/runner.h>
#include <corvan/satsim/samples.h>

using namespace corvan::satsim;

namespace {

// A pass in virtual time, nobody answering: the KISS bytes as a station's
// TNC would have delivered them.
int record(const Options& options, FileStore store) {
  std::ofstream out(options.recordFile, std::ios::binary | std::ios::trunc);
  // The first callback writes straight into `out`, so `out` has to outlive `sim`. Being declared
  // earlier, it is also destroyed later. The second callback throws the simulator's text messages
  // away.
  Simulator sim(
      options.sim, std::move(store),
      [&](std::span<const std::uint8_t> bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      },
      [](std::string_view) {});
  // The duration is given in seconds and advance takes milliseconds, so 2.5 becomes 2500. The
  // writes happen inside this call, and the stream and the statistics are looked at only after it
  // returns.
  sim.advance(static_cast<std::uint64_t>(options.durationSeconds * 1000.0));
  // Closing comes before the test because it flushes what is still buffered, and a failure there
  // shows up in the stream state. A failed open or an earlier failed write leaves that state bad
  // as well, so one test covers all three.
  out.close();
  if (!out) {
    std::fprintf(stderr, "satsim: cannot write %s\n", options.recordFile.c_str());
    return 1;
  }
  std::fprintf(stderr, "satsim: %u frames of %.0f simulated seconds written to %s\n", sim.stats().framesSent,
               options.durationSeconds, options.recordFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const corvan::platform::ProgramHelp help{"satsim", usageText(), false};
  // A value here is the exit status of a request already answered, and parseOptions never sees
  // those arguments.
  if (auto done = corvan::platform::answerHelpOrVersion(argc, argv, help)) return *done;
  std::string error;
  auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "satsim: %s\n%s", error.c_str(), usageText());
    return 2;
  }
  if (options->help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (!options->describe.empty()) {
    // One unreadable header turns the exit status to 1, but the loop goes on, so the remaining
    // paths are still described.
    int status = 0;
    for (const auto& path : options->describe) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      const auto lines = describePfhData(bytes);
      if (lines.empty()) {
        std::printf("%s: not a PACSAT file\n", path.c_str());
        status = 1;
      }
      for (const auto& l : lines) std::printf("%s\n", l.c_str());
    }
    return status;
  }
  // The clock is read once. The message, the samples, the upload times and the start of the
  // simulation all count from the same second.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  if (!options->makeMessage.empty()) {
    const auto message = sampleMessage(options->station, "ALL", "Greetings from " + options->station,
                                       "Hello from " + options->station + ",\n\nthis message went up over FTL0 "
                                       "and came back down in the broadcast.\n73\n",
                                       now);
    std::ofstream out(options->makeMessage, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(message.data()), static_cast<std::streamsize>(message.size()));
    if (!out) {
      std::fprintf(stderr, "satsim: cannot write %s\n", options->makeMessage.c_str());
      return 1;
    }
    return 0;
  }
  if (!options->makeSamplesDir.empty()) {
    // The epoch is changed on a copy, so the elements the simulation itself runs with stay as the
    // options gave them.
    Elements elements = options->sim.elements;
    elements.epochUnix = now;
    if (!writeSamples(options->makeSamplesDir, sampleFiles(options->station, now, elements), &error)) {
      std::fprintf(stderr, "satsim: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "satsim: sample files written to %s\n", options->makeSamplesDir.c_str());
    // Making samples is a complete job by itself. With a transport or a record file also chosen,
    // the run goes on.
    if (options->transport == Transport::None && options->recordFile.empty()) return 0;
  }
  if (options->transport == Transport::None && options->recordFile.empty()) {
    std::fprintf(stderr, "satsim: say --pty or --tcp PORT\n%s", usageText());
    return 2;
  }
  FileStore store;
  if (!options->filesDir.empty()) {
    // Upload times a few minutes apart, the newest a minute ago.
    store.loadFolder(options->filesDir, now - 60, 300, [](const std::string& name, StoreError e) {
      std::fprintf(stderr, "satsim: %s skipped: %s\n", name.c_str(), storeErrorText(e));
    });
  }
  options->sim.unixStart = now;
  // Recording takes precedence over a transport given with it. Just one of these two returns is
  // reached, so the store is moved once.
  if (!options->recordFile.empty()) return record(*options, std::move(store));
  return runRealTime(*options, std::move(store));
}
