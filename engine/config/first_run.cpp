// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/first_run.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <system_error>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

#include "config/default_equations.h"
#include "link/port_kind.h"
#include "link/tnc_types.h"

namespace corvan::engine {

namespace fs = std::filesystem;

namespace {

// Builds a first configuration from a set of answers. askAnswers fills the empty fields of one
// InitAnswers from a dialogue, and writeConfiguration then checks them with missingAnswers, makes
// the folders and writes what configurationText returns. The steps share no state but the answers,
// so answers given beforehand skip their questions, and a complete set can be written without any
// dialogue. dataFolderOf serves both the text and the folder creation, which keeps the paths in
// the file and on disk the same.
std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// An empty or blank line takes the default, which is shown in brackets. With an empty default the
// answer can come back empty, so such a caller must test for it. At the end of the input it
// returns false and leaves answer as it was.
bool ask(std::istream& in, std::ostream& out, const std::string& question, const std::string& def,
         std::string& answer) {
  out << question;
  if (!def.empty()) out << " [" << def << "]";
  out << ": " << std::flush;
  std::string line;
  if (!std::getline(in, line)) return false;
  answer = trimmed(line);
  if (answer.empty()) answer = def;
  return true;
}

fs::path dataFolderOf(const InitAnswers& a) { return a.dataFolder.empty() ? defaultDataFolder() : fs::path(a.dataFolder); }

// A satellite's choice: a number of the list, a known name, or NAME,BCST,BBS.
bool satelliteFromChoice(const std::string& word, SatelliteAnswer& out) {
  const int count = static_cast<int>(std::size(kKnownSatellites));
  // A word of one or two characters that starts with a digit is taken as a list number and never
  // reaches the parser below. The cast matters because isdigit is undefined for negative char
  // values.
  if (word.size() <= 2 && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
    const int n = std::atoi(word.c_str());
    // Numbers shown to the user start at 1 and the array at 0: "1" gives entry 0, while "0" or a
    // number past the list is refused.
    if (n < 1 || n > count) return false;
    const KnownSatellite& k = kKnownSatellites[n - 1];
    out = {k.name, k.broadcastCall, k.bbsCall};
    return true;
  }
  return parseSatelliteAnswer(word, out);
}

}  // namespace

fs::path defaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the folder would otherwise depend on the directory the
  // program was started in.
  if (xdg && *xdg == '/') return fs::path(xdg) / "corvan";
  const char* home = std::getenv("HOME");
  // With HOME=/home/op this gives /home/op/.local/share/corvan; without HOME the path starts at
  // the root.
  return fs::path(home && *home ? home : "/") / ".local" / "share" / "corvan";
}

// Names the options rather than the fields, so the result can go straight into a message: with
// only a port given it is "--callsign, --satellite". The TNC type, data folder, position and
// broker are optional and not looked at.
std::string missingAnswers(const InitAnswers& a) {
  std::string missing;
  auto add = [&](const char* what) { missing += (missing.empty() ? "" : ", ") + std::string(what); };
  if (a.callsign.empty()) add("--callsign");
  if (a.port.empty()) add("--port");
  if (a.satellites.empty()) add("--satellite");
  return missing;
}

// Answers are stored as they are accepted, so after a false return the earlier ones remain filled
// in.
bool askAnswers(std::istream& in, std::ostream& out, InitAnswers& a) {
  std::string answer;
  while (a.callsign.empty()) {
    if (!ask(in, out, "Callsign of this station, with -SSID if any", "", answer)) return false;
    // The typed callsign goes through the command line parser, so the prompt and --callsign accept
    // the same forms, and the parser's own result is what gets stored.
    const CommandLine c = parseCommandLine({"--init", "--callsign", answer});
    if (answer.empty() || !c.error.empty())
      out << "  That is not a callsign (1-6 letters and digits, then -0 to -15).\n";
    else
      a.callsign = c.answers.callsign;
  }
  if (a.port.empty()) {
    out << "The TNC: tcp:HOST:PORT for a software TNC's KISS port (usually 8001), the path of its pty,\n"
           "or a serial device such as /dev/ttyUSB0 for a hardware TNC.\n";
    if (!ask(in, out, "TNC port", "tcp:localhost:8001", answer)) return false;
    a.port = answer;
  }
  // 0 means no model was chosen. For a plain KISS port the question is skipped and the 0 stays,
  // which makes configurationText leave out the TNC Type line.
  if (a.tncType == 0 && !plainKiss(portKind(a.port))) {
    out << "TNC model: 1 TNC-2, 2 PK-232, 3 DSP-12, 4 DSP-2232, 5 TheFirmWare, 6 KPC-9612, 7 PK-900,\n"
           "8 already in KISS (sends nothing).\n";
    for (;;) {
      if (!ask(in, out, "TNC model", "1", answer)) return false;
      // Exactly one character is accepted, so "10" is asked again instead of being read as 1.
      if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '8') {
        a.tncType = answer[0] - '0';
        break;
      }
      out << "  A number 1 to 8, please.\n";
    }
  }
  while (a.satellites.empty()) {
    out << "Satellites:\n";
    int i = 1;
    for (const auto& k : kKnownSatellites)
      out << "  " << i++ << "  " << k.name << " (" << k.broadcastCall << ", " << k.bbsCall << "): " << k.what << "\n";
    out << "  or NAME,BROADCAST-CALL,BBS-CALL of another; several separated by blanks.\n";
    if (!ask(in, out, "Satellites", "1", answer)) return false;
    // Words are split at blanks, so a NAME,BROADCAST-CALL,BBS-CALL entry must be typed without any
    // inside it.
    std::istringstream words(answer);
    // Choices are collected aside and taken over only when the whole line is good: with one bad
    // word in it nothing is kept and the list is shown again. The default "1" ensures at least one
    // word, so a good line always ends the loop.
    std::vector<SatelliteAnswer> chosen;
    bool good = true;
    for (std::string w; words >> w;) {
      SatelliteAnswer s;
      if (!satelliteFromChoice(w, s)) {
        out << "  Not a choice: " << w << "\n";
        good = false;
        break;
      }
      chosen.push_back(s);
    }
    if (good) a.satellites = chosen;
  }
  if (a.dataFolder.empty()) {
    if (!ask(in, out, "Folder for the satellites' files", defaultDataFolder().string(), answer)) return false;
    a.dataFolder = answer;
  }
  return true;
}

// Expects answers for which missingAnswers returns an empty string; it checks nothing itself. The
// Satellites count has to match the numbered satellite sections written further down, so both come
// from the same vector.
std::string configurationText(const InitAnswers& a) {
  const fs::path data = dataFolderOf(a);
  std::ostringstream s;
  s << "; Written by tavo --init. Every key is described in the suite's documentation;\n"
       "; the engine reads this file at each satellite selection.\n"
    << "[General]\nSatellites=" << a.satellites.size() << "\nComms Settings=1\n"
    << "Corvan Directory=" << data.string() << "\n"
    << "\n[Station]\nCallsign=" << a.callsign << "\n";
  if (!a.position.empty()) {
    // The ground-station controller's pass prediction reads these.
    const auto first = a.position.find(',');
    // "48.1,11.5,520" gives Latitude 48.1, Longitude 11.5 and Height 520. Without a second comma
    // the longitude runs to the end and no Height line is written.
    const auto second = a.position.find(',', first + 1);
    s << "Latitude=" << a.position.substr(0, first) << "\nLongitude="
      << a.position.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1) << "\n";
    if (second != std::string::npos) s << "Height=" << a.position.substr(second + 1) << "\n";
  }
  s << "\n[Ports]\nCOM1=" << a.port << "\n"
    << "\n[Comms 1]\nName=TNC\nPort=1\n";
  // A software TNC needs nothing: its defaults are plain KISS.
  if (a.tncType != 0) s << "TNC Type=" << a.tncType << "\n";
  int n = 1;
  // Sections are numbered from 1. Each refers by the name TNC to the single comms section above,
  // so the two spellings must stay equal, and its directory must be the one writeConfiguration
  // creates.
  for (const auto& sat : a.satellites) {
    s << "\n[Satellite " << n++ << "]\nName=" << sat.name << "\nSatellite Directory=" << (data / sat.name).string()
      << "\nComms Setting=TNC\nBdcst Callsign=" << sat.broadcastCall << "\nBBS Callsign=" << sat.bbsCall << "\n";
  }
  // The pool: Username, Password File, CA File, Certificate File and Key File
  // are added by hand (the password lives in a file of its own, mode 0600).
  if (!a.broker.empty()) s << "\n[Network]\nBroker=" << a.broker << "\nTopic Root=corvan\nShare=1\nListen=1\n";
  return s.str();
}

InitResult writeConfiguration(const fs::path& configDir, const InitAnswers& a) {
  InitResult r;
  // Both this check and the one for an existing file come before the first change on disk, so a
  // refused call leaves everything as it was.
  if (const std::string missing = missingAnswers(a); !missing.empty()) {
    r.message = "missing: " + missing;
    return r;
  }
  std::error_code ec;
  const fs::path file = platform::resolveNoCase(configDir, "CORVAN.INI");
  if (auto existing = platform::findNoCase(configDir, "CORVAN.INI"); existing && !a.force) {
    r.refused = true;
    r.message = existing->string() + " exists already; --force replaces it";
    return r;
  }
  const fs::path data = dataFolderOf(a);
  for (const auto& sat : a.satellites) {
    // Missing parents are made too, and a folder that already exists is no error, so a repeated
    // run with force passes here. As at least one satellite is required, the data folder exists by
    // the time the equations are written into it.
    fs::create_directories(data / sat.name, ec);
    if (ec) {
      r.message = "cannot make the satellite folder " + (data / sat.name).string() + ": " + ec.message();
      return r;
    }
  }
  fs::create_directories(configDir, ec);
  if (ec) {
    r.message = "cannot make the configuration folder " + configDir.string() + ": " + ec.message();
    return r;
  }
  // Written as one piece, atomically: a half-written file is never there.
  const fs::path tmp = configDir / ".CORVAN.INI.new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << configurationText(a);
    // Output is buffered, so without the flush a full disk could show up only when the stream
    // closes, after the test below. The same test also catches a file that could not be opened.
    out.flush();
    if (!out) {
      r.message = "cannot write " + tmp.string();
      return r;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    r.message = "cannot write " + file.string() + ": " + ec.message();
    return r;
  }
  // The configuration counts as done from here on: a failure to write the equations changes only
  // the message, not ok.
  r.ok = true;
  r.message = "wrote " + file.string();
  // One set of equations for every satellite, in the Corvan directory: a
  // station without any would ask for nothing.
  switch (writeDefaultEquations(data, a.callsign)) {
    case EquationFileWrite::Written:
      r.message += " and " + (data / "TAVO.EQN").string();
      break;
    case EquationFileWrite::KeptExisting:
      r.message += "; kept the selection equations in " + data.string();
      break;
    case EquationFileWrite::Failed:
      r.message += "; could not write " + (data / "TAVO.EQN").string() +
                   ": without selection equations nothing will be requested";
      break;
  }
  return r;
}

}  // namespace corvan::engine
