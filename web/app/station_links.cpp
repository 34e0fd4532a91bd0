// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/station_links.h"

#include <QDateTime>

#include <unistd.h>

#include <cstdlib>

#include <corvan/platform/bus.h>
#include <corvan/shared/messages.h>

namespace corvan::web::app {

namespace fs = std::filesystem;

namespace {

// Links the web view to the station's other programs. The engine is looked up on the bus at each
// call, so no state about it is kept here, whereas PassSource runs the controller as a child
// process and caches what it prints. Results arrive through QProcess::finished, so the Qt event
// loop must run for them to come in, apart from one short wait in passList.
constexpr const char* kEngineClass = "TAVO:MAIN";
// In seconds, as m_asked is compared in seconds since the epoch.
constexpr qint64 kPassListAge = 300;
constexpr double kSampleStep = 60;

// AOS is cut to whole seconds: 1000.7 gives "NAME@1000". Passes of one satellite are told apart by
// it.
std::string passKey(const PassRow& p) { return p.satellite + "@" + std::to_string(static_cast<long long>(p.aos)); }

}  // namespace

bool engineRunning() { return platform::findWindow(kEngineClass).has_value(); }

platform::BlockHandle engineRequestTable() {
  const auto engine = platform::findWindow(kEngineClass);
  if (!engine) return 0;
  platform::BusMessage m;
  m.msg = shared::messages::kGetRequestTable;
  return static_cast<platform::BlockHandle>(platform::sendMessage(*engine, m, 2000));
}

// With PATH "/a:/b" it tries /a/helmsman, then /b/helmsman; the last entry has no colon, which
// ends the loop.
fs::path controllerProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && ::access((self.parent_path() / "helmsman").c_str(), X_OK) == 0) return self.parent_path() / "helmsman";
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / "helmsman";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return {};
}

PassSource::PassSource(QObject* parent) : QObject(parent), m_program(controllerProgram()) {}

std::string PassSource::passList() {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The age counts from when a run was started, not from its success, so a run that exits with an
  // error is not repeated before 300 seconds are over.
  if (!m_program.empty() && !m_listRun && (m_asked == 0 || now - m_asked >= kPassListAge)) {
    m_asked = now;
    m_listRun = new QProcess(this);
    connect(m_listRun, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      // A failed run leaves the former table in place.
      if (status == QProcess::NormalExit && code == 0) m_table = m_listRun->readAllStandardOutput().toStdString();
      // Deleted later, not here, because this handler runs inside a signal of that very object.
      m_listRun->deleteLater();
      m_listRun = nullptr;
    });
    m_listRun->start(QString::fromStdString(m_program.string()), {QStringLiteral("--passes"), QStringLiteral("48")});
    // The first answer is waited for briefly, so that a page has passes at once.
    if (m_table.empty()) m_listRun->waitForFinished(3000);
  }
  return m_table;
}

// Returns the samples gathered so far, which on the first call are normally none, since each one
// comes from a child process that finishes later.
std::vector<LookSample> PassSource::track(const PassRow& pass) {
  const std::string key = passKey(pass);
  if (m_sampling != key && !m_tracks.count(key) && !m_program.empty()) {
    m_sampling = key;
    m_samplingPass = pass;
    m_nextSample = pass.aos;
    // Makes an empty entry at once, so that later calls find the key and do not start the sampling
    // over.
    m_tracks[key];
    sampleNext();
  }
  const auto it = m_tracks.find(key);
  return it == m_tracks.end() ? std::vector<LookSample>{} : it->second;
}

void PassSource::sampleNext() {
  // One child runs at a time; its finished handler calls back here and so carries the chain on.
  if (m_sampleRun || m_sampling.empty()) return;
  if (m_nextSample > m_samplingPass.los) {
    m_sampling.clear();
    return;
  }
  const double at = m_nextSample;
  // The last step is shortened to land on LOS: from 1000 to 1150 the samples fall at 1000, 1060,
  // 1120 and 1150, then 1210 lies past the end and stops the chain.
  m_nextSample = at >= m_samplingPass.los ? at + kSampleStep : std::min(at + kSampleStep, m_samplingPass.los);
  m_sampleRun = new QProcess(this);
  // Copied for the handler, as m_sampling may name another pass by the time this run ends.
  const std::string key = m_sampling;
  connect(m_sampleRun, &QProcess::finished, this, [this, key, at](int code, QProcess::ExitStatus status) {
    if (status == QProcess::NormalExit && code == 0) {
      const std::string text = m_sampleRun->readAllStandardOutput().toStdString();
      if (auto s = sampleFromPassList(text, at)) m_tracks[key].push_back(*s);
    }
    m_sampleRun->deleteLater();
    m_sampleRun = nullptr;
    sampleNext();
  });
  m_sampleRun->start(QString::fromStdString(m_program.string()),
                     {QStringLiteral("--passes"), QString::fromStdString(m_samplingPass.satellite),
                      QStringLiteral("0.0003"), QStringLiteral("--from"),
                      QString::number(static_cast<qint64>(at))});
}

}  // namespace corvan::web::app
