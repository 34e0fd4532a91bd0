// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <corvan/shared/ax25_address.h>

#include "config/network_settings.h"

namespace corvan::engine {

namespace {

// Turns the argument words into a CommandLine in a single pass. Nothing here prints or exits: a
// mistake ends up as text in the record's error field for the caller to act on. The helpers at the
// top each judge one kind of answer and are called as the options come by, while rules that tie
// options together wait until the pass is over. helpText describes the same options and has to
// change along with them.
std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, so a char above 0x7F goes through
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The encoded address is thrown away; only encodeAddress's zero return, meaning success, counts.
bool validCallsign(const std::string& call) {
  shared::Ax25Address a;
  return !call.empty() && shared::encodeAddress(call, a) == 0;
}

// "LAT,LON" or "LAT,LON,HEIGHT": plain decimal numbers, latitude -90..90,
// longitude -180..180, a height of -1000..100000 metres.
bool validPosition(const std::string& text) {
  // Counting the commas first limits the text to two or three parts, so "52" and "1,2,3,4" are
  // refused before any number is read.
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas < 1 || commas > 2) return false;
  // A missing height stays 0, which passes the range test at the end, so two-part and three-part
  // positions share one check.
  double v[3] = {0, 0, 0};
  std::size_t count = 0, at = 0;
  while (count < 3) {
    const std::size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // strtod alone would also take "nan", "inf", hexadecimal, exponents and leading blanks. The
    // character filter keeps these out, and the empty test refuses "52," and ",4".
    if (part.empty() || part.find_first_not_of("+-.0123456789") != std::string::npos) return false;
    char* end = nullptr;
    v[count++] = std::strtod(part.c_str(), &end);
    // The filter still lets through "1.2.3" or "+-5". strtod stops early on both, so its end
    // pointer falls short of the part's end.
    if (end != part.c_str() + part.size()) return false;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (count < 2) return false;
  return std::fabs(v[0]) <= 90 && std::fabs(v[1]) <= 180 && v[2] >= -1000 && v[2] <= 100000;
}

// A satellite name as the engine looks it up: at most nine letters, digits
// or '-' (longer names are not told apart).
bool validName(const std::string& name) {
  if (name.empty() || name.size() > 9) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

}  // namespace

// Works on a local copy and assigns it to out only after all three fields have passed, so a
// refused text leaves the caller's record untouched. A name without callsigns is accepted only for
// PACSIM, in either case of letters; otherwise exactly three parts are needed.
bool parseSatelliteAnswer(const std::string& text, SatelliteAnswer& out) {
  std::vector<std::string> parts;
  std::string piece;
  for (char c : text) {
    if (c == ',') {
      parts.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last piece has no comma behind it and is added here. Even an empty text therefore yields
  // one part, which makes parts[0] valid below, and "A,,B" yields an empty middle part that
  // validCallsign refuses.
  parts.push_back(piece);
  SatelliteAnswer a;
  a.name = upper(parts[0]);
  if (parts.size() == 1 && a.name == "PACSIM") {
    // The simulator's own callsigns.
    a.broadcastCall = "PACSIM-11";
    a.bbsCall = "PACSIM-12";
  } else if (parts.size() == 3) {
    a.broadcastCall = upper(parts[1]);
    a.bbsCall = upper(parts[2]);
  } else {
    return false;
  }
  if (!validName(a.name) || !validCallsign(a.broadcastCall) || !validCallsign(a.bbsCall)) return false;
  out = a;
  return true;
}

// The pass runs to the end even after a mistake, so the other fields may be partly filled when
// error is set. Callers should look at error before relying on them.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  std::vector<std::string> words;
  bool initOnly = false;  // an option that belongs to --init was given
  // Only the first message is kept; later ones are often consequences of the first.
  auto fail = [&](std::string why) {
    if (c.error.empty()) c.error = std::move(why);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the option's value and moves i past it, so the loop does not
    // see that word again. It does not look at what the word is: "--port --force" makes "--force"
    // the port. On a missing or empty value it records the error, leaves i alone and returns
    // false.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        fail(a + " needs a value");
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--live-sync" || a == "--no-sync") {
      // --no-sync, the replay's default, is still taken from older scripts.
      c.liveSyncs = a == "--live-sync";
      // liveSyncs is false both for --no-sync and when neither option is given. This flag tells
      // the two apart for the check that a replay was asked for.
      c.syncOption = true;
    } else if (a == "--replay") {
      value(c.replayFile);
    } else if (a == "-q" || a == "--quiet") {
      c.verbosity = -1;
    } else if (a == "-v" || a == "--verbose") {
      c.verbosity = 1;
    } else if (a == "--config") {
      value(c.config);
    } else if (a == "--init") {
      c.init = true;
    } else if (a == "--force") {
      c.answers.force = true;
      initOnly = true;
    } else if (a == "--callsign") {
      // Set before the value is read, so the option counts as belonging to --init even when its
      // value is missing.
      initOnly = true;
      if (value(c.answers.callsign)) {
        c.answers.callsign = upper(c.answers.callsign);
        if (!validCallsign(c.answers.callsign)) fail("not a callsign: " + c.answers.callsign);
        // Set even when the callsign was refused. Of the --init options only --callsign, --port
        // and --satellite set answered; --data, --position, --broker, --tnc-type and --force leave
        // it as it is.
        c.answered = true;
      }
    } else if (a == "--port") {
      initOnly = true;
      if (value(c.answers.port)) c.answered = true;
    } else if (a == "--satellite") {
      initOnly = true;
      std::string text;
      if (value(text)) {
        // Each --satellite adds one entry, in the order given; duplicates are not looked for here.
        SatelliteAnswer s;
        if (parseSatelliteAnswer(text, s))
          c.answers.satellites.push_back(s);
        else
          fail("--satellite wants NAME,BCST-CALL,BBS-CALL (a name of up to 9 letters): " + text);
        c.answered = true;
      }
    } else if (a == "--data") {
      initOnly = true;
      value(c.answers.dataFolder);
    } else if (a == "--position") {
      initOnly = true;
      std::string text;
      if (value(text)) {
        if (validPosition(text))
          c.answers.position = text;
        else
          fail("--position wants LAT,LON[,HEIGHT]: degrees north -90..90, east -180..180, metres: " + text);
      }
    } else if (a == "--broker") {
      initOnly = true;
      if (value(c.answers.broker) && !parseBrokerUrl(c.answers.broker))
        fail("--broker wants mqtt://HOST[:PORT] or mqtts://HOST[:PORT]: " + c.answers.broker);
    } else if (a == "--tnc-type") {
      initOnly = true;
      std::string text;
      if (value(text)) {
        // Exactly one digit is accepted, so "0", "08" and "10" are refused. 0 stays reserved for
        // the default, where the port decides.
        if (text.size() == 1 && text[0] >= '1' && text[0] <= '8')
          c.answers.tncType = text[0] - '0';
        else
          fail("--tnc-type wants 1 to 8: " + text);
      }
    } else if (a.size() > 1 && a[0] == '-') {
      fail("unknown option " + a);
    } else {
      // A lone "-" and an empty argument also land here, since the option test above needs at
      // least two characters.
      words.push_back(a);
    }
  }
  // These checks follow the loop because options may come in any order: "--port X --init" is as
  // good as "--init --port X". An earlier error from the loop takes precedence over them.
  if (initOnly && !c.init)
    fail("--callsign, --port, --satellite, --data, --position, --broker, --tnc-type and --force go with --init");
  if (c.init && (c.headless || !c.replayFile.empty())) fail("--init does not go with --headless or --replay");
  if (c.syncOption && c.replayFile.empty()) fail("--live-sync and --no-sync go with --replay");
  if (c.init && !words.empty()) fail("--init takes no satellite name; use --satellite NAME,BCST-CALL,BBS-CALL");
  // The satellite name, however the words were passed.
  for (const auto& w : words) c.satellite += (c.satellite.empty() ? "" : " ") + w;
  return c;
}

// The text starts right after the opening parenthesis so that no blank line is printed first. It
// contains percent signs, as in "%8lX", and must therefore be printed as data, not passed as a
// printf format. A closing parenthesis directly followed by a double quote would end the literal
// early.
const char* helpText() {
  return R"(usage: tavo [OPTION]... [SATELLITE]
       tavo --headless [-q | -v] [--config DIR] [SATELLITE]
       tavo --replay FILE [--live-sync] [SATELLITE]
       tavo --init [--config DIR] [--callsign CALL --port PORT --satellite NAME,BCST,BBS ...]
                   [--data DIR] [--position LAT,LON[,HEIGHT]] [--tnc-type N] [--force]

The PACSAT protocol engine: receives a satellite's broadcast directory and
files through a KISS TNC, asks for what is missing and uploads the queue.
Without --headless it opens its window; SATELLITE is a configured satellite's
name (--headless without one works the first configured satellite).

Options:
  --headless        run without a window; the log goes to standard output
                    (to the journal with its priorities under systemd)
  -q, --quiet       with --headless: errors and warnings only
  -v, --verbose     with --headless: every line, also each repeated "File N
                    heard" and the changes of the directory and request panes
  --config DIR      use the configuration in DIR (CORVAN.INI) instead of
                    $CORVAN_HOME, $XDG_CONFIG_HOME/corvan or ~/.config/corvan
  --replay FILE     feed a recorded KISS capture through the engine
  --live-sync       with --replay: write and sync the files as a live pass
                    does (by default a replay checkpoints every ten virtual
                    minutes and syncs the folder's file system once at the end)
  --init            write a first CORVAN.INI from answers (asked on the
                    terminal unless given as options):
    --callsign CALL   the station's callsign, with an optional -SSID
    --port PORT       tcp:HOST:PORT (a software TNC), a pty or a serial device
    --satellite NAME,BCST-CALL,BBS-CALL
                      a satellite and its broadcast and BBS callsigns (again for
                      more satellites); PACSIM alone is the simulator satsim
    --data DIR        satellite folders go in DIR/NAME (default
                      $XDG_DATA_HOME/corvan, else ~/.local/share/corvan)
    --position LAT,LON[,HEIGHT]
                      the station's place for pass prediction: degrees
                      north and east, metres above sea level
    --broker URL      pool the frames heard with other stations through the
                      MQTT broker mqtt://HOST[:PORT] or mqtts://HOST[:PORT]
    --tnc-type N      the TNC model for a serial port, 1-8 (8: already KISS)
    --force           replace an existing CORVAN.INI
  -h, --help        this text
  --version         the version

Files:
  CORVAN.INI        the configuration, in the configuration folder above
  <satellite folder>  [Satellite n] "Satellite Directory": the directory store
                    TAVO*.PFH, hole lists (TAVO.DHL, *.HOL), downloads (*.ACT,
                    *.DL), the request table TAVO.INF, the upload queue (*.OUT,
                    *.PUL), TAVO.TNC (lines sent to the TNC first), the logs
                    (TAVO.LOG, %y%m%d%H.KSS, %y%m%d%H.TLM)
  TAVO.EQN          selection equations ([General] "Corvan Directory")

Exit status:
  0  a normal end (a close, SIGTERM or SIGINT, an automatic close)
  1  any other failure
  2  a bad command line
  3  no configuration, or CORVAN.INI cannot be read
  4  no usable [Station] Callsign
  5  no satellite of that name, or none configured
  6  the satellite's folder cannot be used
  7  an engine with this configuration runs already
  8  --init: a configuration exists (use --force)
  9  --init: an answer is missing or wrong, or the files cannot be written
 10  the session ended with station state that could not be written
     (a full or read-only disk: the red lines of the log name what)
 11  [Network] cannot be used: a bad broker URL, or a password or certificate
     file that cannot be read

Status letters of the directory lines ("%8lX %c T:to F:from title"):
  M mine   P priority   A auto   1/2/3 auto 1-3   g grab (no wish yet)
  D downloaded   N never
A 'U' at the right of the status row: an upload runs.
)";
}

}  // namespace corvan::engine
