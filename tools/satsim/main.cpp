// satsim: a PACSAT satellite that speaks KISS, for demos and tests.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include <corvan/satsim/describe.h>
#include <corvan/satsim/options.h>
#include <corvan/satsim/runner.h>
#include <corvan/satsim/samples.h>

using namespace corvan::satsim;

int main(int argc, char** argv) {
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
    Elements elements = options->sim.elements;
    elements.epochUnix = now;
    if (!writeSamples(options->makeSamplesDir, sampleFiles(options->station, now, elements), &error)) {
      std::fprintf(stderr, "satsim: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "satsim: sample files written to %s\n", options->makeSamplesDir.c_str());
    if (options->transport == Transport::None) return 0;
  }
  if (options->transport == Transport::None) {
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
  return runRealTime(*options, std::move(store));
}
