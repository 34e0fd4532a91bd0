// SPDX-License-Identifier: GPL-3.0-or-later
// What the web view asks of the station's running programs: the engine over
// the program bus (is it there, its request table), and the ground-station
// controller's pass list (`helmsman --passes`), run now and then and kept.
#pragma once

#include <QObject>
#include <QProcess>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <corvan/platform/memory.h>

#include "core/passes.h"

namespace corvan::web::app {

// The engine's endpoint on the bus.
bool engineRunning();
// The engine's request table block; 0 when no engine answers.
platform::BlockHandle engineRequestTable();

// The controller found beside this program, else on PATH; empty when none.
std::filesystem::path controllerProgram();

class PassSource final : public QObject {
  Q_OBJECT
 public:
  explicit PassSource(QObject* parent = nullptr);

  // The latest pass table; a new one is asked for when it is older than
  // five minutes (the answer comes later: this one is returned meanwhile).
  std::string passList();
  // Where the satellite is seen over the pass, a sample a minute, from the
  // controller's table of one-second windows; kept per pass once complete,
  // and filled in the background.
  std::vector<LookSample> track(const PassRow& pass);

 private:
  void sampleNext();

  std::filesystem::path m_program;
  std::string m_table;
  qint64 m_asked = 0;
  QProcess* m_listRun = nullptr;
  std::map<std::string, std::vector<LookSample>> m_tracks;  // by satellite and AOS
  std::string m_sampling;                                   // the pass being sampled
  PassRow m_samplingPass;
  double m_nextSample = 0;
  QProcess* m_sampleRun = nullptr;
};

}  // namespace corvan::web::app
