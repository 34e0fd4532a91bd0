// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/replay.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <corvan/shared/atomic_file.h>
#include <corvan/platform/comm.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/timers.h>

#include "broadcast/reception.h"
#include "config/services.h"
#include "config/settings.h"
#include "core/engine.h"
#include "core/events.h"
#include "core/start_checks.h"
#include "link/kiss.h"
#include "requests/request_module.h"

namespace corvan::engine::app {

namespace {

namespace fs = std::filesystem;

// Virtual time the shut-down may take after the capture's end: the leave
// sequences of every TNC type end within a few seconds.
constexpr std::uint64_t kShutdownLimitMs = 120'000;

// Bits on the line per byte: start bit, eight data bits, the stop bits
// (DCB code 0 one, 1 one and a half, 2 two).
double bitsPerByte(int stopBitsCode) { return 9.0 + (stopBitsCode == 0 ? 1.0 : stopBitsCode == 1 ? 1.5 : 2.0); }

// The capture as a line that delivers bytes as virtual time releases them.
// The size is taken at the start: a capture that grows while it is read
// (the engine's own log of the same hour) is replayed as it was.
class CaptureLine {
 public:
  bool open(const fs::path& path) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) return false;
    struct stat st {};
    if (::fstat(::fileno(m_file), &st) != 0) return false;
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
  }
  ~CaptureLine() {
    if (m_file) std::fclose(m_file);
  }
  bool sameFile(std::FILE* other) const {
    struct stat st {};
    return other && ::fstat(::fileno(other), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
  }

  // Bytes that have arrived by now.
  void release(std::uint64_t bytes) { m_released = std::min(m_size, m_released + bytes); }
  std::uint64_t waiting() const { return m_released - m_read; }
  bool allReleased() const { return m_released == m_size; }
  std::uint64_t size() const { return m_size; }
  std::uint64_t read() const { return m_read; }

  std::size_t take(std::uint8_t* out, std::size_t max) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(max, waiting()));
    const std::size_t got = n ? std::fread(out, 1, n, m_file) : 0;
    m_read += got;
    if (got < n) m_released = m_size = m_read;  // the file was cut short under us
    return got;
  }
  // A receive-queue flush drops what has arrived and is unread.
  void drop() {
    if (std::fseek(m_file, static_cast<long>(m_released), SEEK_SET) == 0) m_read = m_released;
  }

  double bytesPerSecond = 960.0;
  std::uint64_t transmitted = 0;

 private:
  std::FILE* m_file = nullptr;
  std::uint64_t m_size = 0, m_released = 0, m_read = 0;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};

// The engine's port during a replay: reads come from the capture, writes
// are counted and dropped.
class ReplayPort final : public platform::CommPort {
 public:
  explicit ReplayPort(CaptureLine& line) : m_line(line) {}
  bool configure(const platform::CommSettings& s) override {
    if (s.baud > 0) m_line.bytesPerSecond = s.baud / bitsPerByte(s.stopBits);
    return true;
  }
  int write(const std::uint8_t*, std::size_t size) override {
    m_line.transmitted += size;
    return static_cast<int>(size);
  }
  int read(std::uint8_t* out, std::size_t max) override { return static_cast<int>(m_line.take(out, max)); }
  std::size_t outputQueued() override { return 0; }
  std::size_t inputQueued() override { return static_cast<std::size_t>(m_line.waiting()); }
  void flush(bool input) override {
    if (input) m_line.drop();
  }
  int readableFd() const override { return -1; }
  bool pump() override { return true; }
  std::string deviceName() const override { return "replay"; }

 private:
  CaptureLine& m_line;
};

// No window, no other programs, the system clock left alone.
class ReplayHost final : public EngineHost {
 public:
  explicit ReplayHost(EngineSink& sink) : m_sink(sink) {}
  bool closePosted = false;
  bool destroyed = false;
  void setTitle(std::string_view) override {}
  void enableSessionMenus(bool) override {}
  void checkMenuItem(int, bool) override {}
  void postClose() override { closePosted = true; }
  void destroyWindow() override { destroyed = true; }
  void messageBox(std::string_view caption, std::string_view text) override {
    m_sink.log(kRed, std::string(caption) + ": " + std::string(text));
  }
  bool askOkCancel(std::string_view caption, std::string_view text) override {
    messageBox(caption, text);
    return false;  // nobody to ask: Cancel, the safe answer
  }
  bool setSystemClock(std::uint32_t) override { return false; }
  void broadcastTimeChange() override {}
  void beep(bool) override {}
  void playWave(std::string_view) override {}
  int startProgram(std::string_view commandLine, StartShow) override {
    m_sink.log(kBlack, "Replay: not started: " + std::string(commandLine));
    return 2;  // WinExec's "file not found"
  }
  bool windowExists(std::string_view, std::string_view) override { return false; }
  void closeWindow(std::string_view, std::string_view) override {}

 private:
  EngineSink& m_sink;
};

// The program's services without the telemetry data-exchange service: a
// replay serves no other program.
class ReplayServices final : public ServiceHooks {
 public:
  void loadEquations(Engine& e) override { m_services.loadEquations(e); }
  void freeEquations(Engine& e) override { m_services.freeEquations(e); }
  void publishTelemetry(Engine& e, const ReceivedFrame& f) override { m_services.publishTelemetry(e, f); }
  void onKepsText(Engine& e, std::string_view text) override { m_services.onKepsText(e, text); }
  void SwitchToHeardSatellite(Engine& e, std::string_view call) override { m_services.SwitchToHeardSatellite(e, call); }
  void writePassLog(Engine& e) override { m_services.writePassLog(e); }
  void clearStatistics(Engine& e) override { m_services.clearStatistics(e); }

 private:
  EngineServices m_services;
};

// For the length of a replay without live syncs: the state files are not
// synced one by one; at the end the file system of the satellite folder is
// synced once (syncfs, not every file system as sync() would).
class DiskWaits {
 public:
  DiskWaits(bool live, fs::path folder) : m_live(live), m_folder(std::move(folder)) {
    shared::setWaitForDisk(m_live);
  }
  ~DiskWaits() {
    if (!m_live) syncFileSystemOf(m_folder);
    shared::setWaitForDisk(true);
  }
  DiskWaits(const DiskWaits&) = delete;
  DiskWaits& operator=(const DiskWaits&) = delete;

 private:
  static void syncFileSystemOf(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
  }
  bool m_live;
  fs::path m_folder;
};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

}  // namespace

std::uint32_t captureStartTime(const fs::path& capture, double bytesPerSecond) {
  const std::string stem = capture.stem().string();
  if (stem.size() == 8 && std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c); })) {
    auto two = [&](std::size_t at) { return (stem[at] - '0') * 10 + (stem[at + 1] - '0'); };
    std::tm t{};
    const int yy = two(0);
    t.tm_year = yy < 80 ? 100 + yy : yy;  // the engine's logs name the year with two digits
    t.tm_mon = two(2) - 1;
    t.tm_mday = two(4);
    t.tm_hour = two(6);
    t.tm_isdst = -1;
    if (t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour < 24) {
      const std::time_t when = std::mktime(&t);
      if (when > 0) return static_cast<std::uint32_t>(when);
    }
  }
  struct stat st {};
  if (::stat(capture.c_str(), &st) == 0 && bytesPerSecond > 0) {
    const double length = static_cast<double>(st.st_size) / bytesPerSecond;
    const double start = static_cast<double>(st.st_mtime) - length;
    if (start > 0) return static_cast<std::uint32_t>(start);
  }
  return static_cast<std::uint32_t>(std::time(nullptr));
}

std::string satelliteForCapture(const platform::Profile& ini, const fs::path& capture) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(capture, ec).parent_path(), ec);
  const int count = ini.getInt("General", "Satellites", 0);
  for (int n = 1; n <= count; ++n) {
    const std::string section = satelliteSection(n);
    const std::string dir = ini.getString(section, "Satellite Directory", "", platform::kMaxPathChars);
    if (dir.empty()) continue;
    std::error_code ec2;
    if (fs::weakly_canonical(platform::fromStoredPath(dir), ec2) == folder && !ec2)
      return ini.getString(section, "Name", "", 11);
  }
  return ini.getString(satelliteSection(1), "Name", "", 11);
}

ReplayResult replayCapture(const ReplayOptions& opts, const platform::Profile& ini, EngineSink& sink) {
  ReplayResult result;
  std::error_code ec;
  const fs::path capture = fs::absolute(opts.capture, ec);  // the session changes the current directory
  CaptureLine line;
  if (!line.open(capture)) {
    result.error = "Cannot read the capture " + opts.capture.string();
    return result;
  }
  const std::string satellite = upper(opts.satellite.empty() ? satelliteForCapture(ini, capture) : opts.satellite);
  const int n = satellite.empty() ? -1 : FindSatelliteByName(ini, satellite);
  if (n <= 0) {
    result.error = "No satellite named \"" + satellite + "\" in " + ini.path().string();
    return result;
  }
  // A folder it cannot write in would lose the whole replay at its end.
  if (const auto problem = checkSatelliteFolder(ini, n)) {
    result.error = problem->line;
    result.status = problem->status;
    return result;
  }
  EngineSettings settings;
  loadGeneralSettings(ini, settings);
  readSatelliteSettings(ini, n, settings);
  line.bytesPerSecond = settings.comms.speed / bitsPerByte(settings.stopBits);

  // Syncing as a live pass does, or once at the end.
  DiskWaits diskWaits(opts.liveSyncs, platform::fromStoredPath(settings.satelliteDirectory));

  platform::VirtualTimers timers(opts.startTime ? *opts.startTime : captureStartTime(capture, line.bytesPerSecond));
  ReplayHost host(sink);
  BroadcastReception reception;
  RequestModule requests(opts.requestSeed);
  ReplayServices services;
  EngineWiring w{sink,
                 host,
                 timers,
                 timers,
                 ini,
                 [&line](std::string_view, std::size_t, std::size_t) {
                   platform::CommOpenResult r;
                   r.port = std::make_unique<ReplayPort>(line);
                   return r;
                 },
                 &reception,
                 &requests,
                 &services};
  Engine engine(std::move(w));
  // Virtual hours: no roll-over into other captures of the folder, and no
  // file removed by the age of its real time.
  engine.core.keepHouse = false;
  if (!opts.liveSyncs) {
    engine.broadcast.checkpointSeconds = kReplayCheckpointSeconds;
    engine.broadcast.checkpointOnCompletion = false;
  }
  wireReception(engine, nullptr, &requests);
  timers.setCallback([&engine](int id) { onTimer(engine, id); });

  startEngine(engine, satellite);
  if (!engine.core.sessionOpen || !engine.serial.port) {
    result.error = "The session for " + satellite + " did not start";
    onDestroy(engine);
    return result;
  }
  // What the replay hears are the answers and lists of the recorded pass, not
  // answers to its own requests (it transmits nothing), and its silences are
  // not in the capture: the watches for overdue answers and a quiet channel
  // would only misread them.
  engine.settings.answerWaitMs = 0;
  // With Log KISS on, the log of the capture's own hour is the capture:
  // writing it while reading it would double it.
  if (line.sameFile(engine.kiss.log)) {
    closeKissLog(engine);
    engine.settings.logKiss = false;
    engine.log(kBlack, "Replay: Log KISS is off, its file is the capture");
  }

  // The pass. A close the engine asks for itself (auto save, inactivity)
  // waits for the capture's end, so that every byte is heard.
  double owed = 0;
  std::uint64_t idleSteps = 0;
  while (!host.destroyed) {
    if (line.allReleased() && (line.waiting() == 0 || !engine.serial.port)) break;
    const std::uint64_t before = line.read();
    timers.advance(kReplayStepMs);
    owed += line.bytesPerSecond * kReplayStepMs / 1000.0;
    const auto whole = static_cast<std::uint64_t>(owed);
    owed -= static_cast<double>(whole);
    line.release(whole);
    onReceiveNotice(engine);
    // Bytes nobody reads any more (the port stays closed): stop after a minute.
    idleSteps = line.read() == before && line.allReleased() ? idleSteps + 1 : 0;
    if (idleSteps * kReplayStepMs > 60'000) break;
  }
  result.bytesReplayed = line.read();

  // The end of the session as on WM_CLOSE, then the TNC shut-down to its end.
  if (!host.destroyed) {
    onClose(engine);
    for (std::uint64_t t = 0; !host.destroyed && t < kShutdownLimitMs; t += kReplayStepMs)
      timers.advance(kReplayStepMs);
  }
  onDestroy(engine);
  result.bytesTransmitted = line.transmitted;
  result.virtualMs = timers.nowMs();
  result.ok = host.destroyed;
  result.stateUnsaved = engine.broadcast.stateUnsaved;
  if (!result.ok) result.error = "The session did not end";
  return result;
}

}  // namespace corvan::engine::app
