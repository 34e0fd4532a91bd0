// SPDX-License-Identifier: GPL-3.0-or-later
// A station folder for the composer's tests: CORVAN.INI with one or more
// satellites, the suite folder, the satellite folder, and a host that records
// what the composer shows and asks.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <corvan/platform/launch.h>
#include <corvan/platform/profile.h>
#include <corvan/shared/atomic_file.h>

#include "core/quill.h"

namespace corvan::composer::testing {

namespace fs = std::filesystem;

// Supplies the surroundings of a composer test: a temporary station tree with its CORVAN.INI, a
// host that records calls and plays back scripted replies, and a filled-in send form. A test
// builds the Station first, hands its profile and the host to the Composer, scripts the host
// through its public fields, and reads the recorded calls afterwards. Programs are only pretended
// to start unless the real-program flags are set, so the test itself reports their end to the
// Composer.
struct Box {
  std::string caption, text;
  unsigned style = 0;
};

class RecordingHost : public ComposerHost {
 public:
  int messageBox(std::string_view caption, std::string_view text, unsigned style) override {
    boxes.push_back({std::string(caption), std::string(text), style});
    // Scripted answers are used up from the front. With none left the box answers 1, the reply
    // that lets the composer go on, so only a test that wants a refusal has to script one.
    if (!answers.empty()) {
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return 1;
  }
  void setButtonsEnabled(bool enabled) override { buttons.push_back(enabled); }
  void setCompressChecked(bool checked) override { compressChecked = checked; }
  void restoreWindow() override { ++restored; }
  bool notifyEngine(const std::string& title) override {
    notified.push_back(title);
    return true;
  }
  void closeComposer() override { ++closes; }
  std::optional<std::string> askOperatorName(const std::string& callsign) override {
    // The request is recorded even when no name is given. An empty list and a stored nullopt both
    // mean that the user gave none.
    asked.push_back(callsign);
    if (names.empty()) return std::nullopt;
    auto n = names.front();
    names.erase(names.begin());
    return n;
  }
  platform::LaunchResult startEditor(const std::string& editor, const fs::path& file) override {
    // Recorded before the branch, so real and pretended starts both show up.
    editorStarts.push_back(editor + " " + file.string());
    if (realEditor) return ComposerHost::startEditor(editor, file);
    platform::LaunchResult r;
    r.code = editorCode;
    // Codes below 32 mean a failed start: 4242 yields a process id, while 2 yields -1.
    r.pid = editorCode >= 32 ? 4242 : -1;
    return r;
  }
  platform::LaunchResult startCompressor(const fs::path& program, const std::vector<std::string>& args,
                                         const fs::path& dir) override {
    // Only the latest start is kept; a second one overwrites program and arguments.
    compressorProgram = program;
    compressorArgs = args;
    if (realCompressor) return ComposerHost::startCompressor(program, args, dir);
    platform::LaunchResult r;
    // Differs from the editor's 4242, so the two programs' ends cannot be mixed up.
    r.code = 5000;
    r.pid = 5000;
    return r;
  }

  std::vector<Box> boxes;
  std::vector<int> answers;
  std::vector<bool> buttons;
  // Stays empty until the composer sets the check box, which keeps "not touched" apart from
  // "unchecked".
  std::optional<bool> compressChecked;
  int restored = 0;
  std::vector<std::string> notified;
  int closes = 0;
  std::vector<std::string> asked;
  std::vector<std::optional<std::string>> names;
  std::vector<std::string> editorStarts;
  bool realEditor = false;
  int editorCode = 4242;
  fs::path compressorProgram;
  std::vector<std::string> compressorArgs;
  bool realCompressor = false;

  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes) t.push_back(b.text);
    return t;
  }
};

// A fresh folder tree: <root>/home (CORVAN.INI), <root>/corvan, <root>/sat.
class Station {
 public:
  // extraIni lands after the last satellite section, so it must open with its own section header
  // or its keys would belong to Satellite 2. Both satellites share one folder. CORVAN_HOME is
  // process-wide: with two stations alive it names the home of the later one.
  explicit Station(const std::string& extraIni = "") {
    std::string tmpl = (fs::temp_directory_path() / "quill-XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl itself, so root is taken from it afterwards.
    if (::mkdtemp(tmpl.data())) root = tmpl;
    home = root / "home";
    corvan = root / "corvan";
    sat = root / "sat";
    fs::create_directories(home);
    fs::create_directories(corvan);
    fs::create_directories(sat);
    ::setenv("CORVAN_HOME", home.c_str(), 1);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // profile reads it.
    std::ofstream(home / "CORVAN.INI") << "[Station]\nCallsign=N0CALL\n"
                                       << "[General]\nCorvan Directory=" << corvan.string()
                                       << "\nSatellites=2\n"
                                       << "[Satellite 1]\nName=AO-16\nSatellite Directory=" << sat.string()
                                       << "\n[Satellite 2]\nName=UO-22\nSatellite Directory=" << sat.string()
                                       << "\n"
                                       << extraIni;
  }
  ~Station() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  platform::Profile ini() const { return platform::Profile(home / "CORVAN.INI"); }
  void write(const fs::path& p, const std::string& text) const { std::ofstream(p, std::ios::binary) << text; }
  // A file that cannot be read gives the same empty string as an empty one; use fs::exists where
  // the difference matters.
  static std::string read(const fs::path& p) {
    auto b = shared::readWholeFile(p);
    return b ? std::string(b->begin(), b->end()) : std::string();
  }

  fs::path root, home, corvan, sat;
};

// A form with the first satellite selected.
inline SendForm formFor(const std::string& satellite = "AO-16") {
  // Fields not set here keep the defaults of SendForm; tests set fileType and compress where they
  // need them.
  SendForm f;
  f.satellite = satellite;
  f.to = "N1CALL";
  f.title = "Hello";
  f.keywords = "test";
  f.expiryText = "4";
  return f;
}

}  // namespace corvan::composer::testing
