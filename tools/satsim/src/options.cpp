// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/options.h>

#include <cerrno>
#include <cstdlib>

#include <corvan/shared/ax25_address.h>

namespace corvan::satsim {

namespace {

// Turns the command line into an Options value, or into an error text and no value. parseOptions()
// walks the arguments once: switches set a field directly, while other options take the next
// argument, which is also tried as a number here. A number must fill its whole argument, so "12x",
// an empty text and an overflowing value all give nullopt. Range checks belong to the single
// options.
std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  return v;
}

}  // namespace

// The defaults and ranges in this text are typed by hand, so a change in parseOptions() or in the
// defaults of Options has to be repeated here.
const char* usageText() {
  return "usage: satsim [--pty | --tcp PORT] [--files DIR] [--make-samples DIR] [--station CALL]\n"
         "              [--bcast CALL] [--bbs CALL] [--loss RATE] [--seed N] [--neighbours N]\n"
         "              [--station-limit N] [--speed BPS] [--time-factor F] [--duration SECONDS]\n"
         "              [--no-idle-files] [--bbs-shut] [--modern [--clock-wrong]] [--verbose]\n"
         "       satsim --make-message FILE [--station CALL]   a message from CALL to ALL, for upload\n"
         "       satsim --record FILE --duration S [--files DIR ...]   S simulated seconds of\n"
         "              broadcast, as fast as it goes, the KISS bytes into FILE (a recorded pass)\n"
         "       satsim --describe FILE...   one line per PACSAT file or directory entry\n"
         "  --pty             serve KISS on a new pty; prints \"PTY <slave path>\"\n"
         "  --tcp PORT        serve KISS over TCP on 127.0.0.1:PORT; prints \"TCP 127.0.0.1:PORT\"\n"
         "  --files DIR       serve the PACSAT files of DIR (each must begin with a PFH)\n"
         "  --make-samples DIR  write a sample set into DIR (and serve it when no --files is given)\n"
         "  --station CALL    addressee of the sample message (default N0CALL)\n"
         "  --bcast CALL      broadcast callsign (default PACSIM-11)\n"
         "  --bbs CALL        BBS callsign (default PACSIM-12)\n"
         "  --loss RATE       chance 0..1 that a frame is lost, either way (default 0)\n"
         "  --seed N          seed of the loss decisions and the neighbours (default 1)\n"
         "  --neighbours N    N other stations (SIMS01...) send requests too (default 0)\n"
         "  --station-limit N  requests of one station queued at once (default 2)\n"
         "  --speed BPS       downlink bit rate (default 9600)\n"
         "  --time-factor F   simulated time (pacing, periods, the satellite clock) runs F times\n"
         "                    as fast as real time (default 1)\n"
         "  --duration S      stop after S real seconds (default: run until SIGINT/SIGTERM)\n"
         "  --no-idle-files   broadcast files only on request\n"
         "  --bbs-shut        the BBS refuses connections\n"
         "  --modern          speak the dialect of today's PACSAT servers\n"
         "  --clock-wrong     with --modern: refuse logins as a server whose clock is wrong\n"
         "  --verbose         log every frame\n";
}

// Later options overwrite earlier ones, and the first bad argument ends the parse. error may be
// null and is written only on failure.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  // Returns an empty optional so that a caller can report and leave in a single return statement.
  auto fail = [&](const std::string& why) -> std::optional<Options> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value, so the loop does not read it again as an option.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument behind --help still fails.
      o.help = true;
    } else if (a == "--describe") {
      // Every argument after it is a file.
      o.describe.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      if (o.describe.empty()) return fail("--describe needs files");
      break;
    } else if (a == "--pty") {
      // --pty and --tcp set the same field, so the last one given decides the transport.
      o.transport = Transport::Pty;
    } else if (a == "--verbose") {
      o.verbose = true;
      // One switch, two settings: the program's own verbosity and the simulator's frame log.
      o.sim.logFrames = true;
    } else if (a == "--no-idle-files") {
      o.sim.idleFiles = false;
    } else if (a == "--modern") {
      o.sim.modern = true;
    } else if (a == "--clock-wrong") {
      o.sim.clockWrong = true;
    } else if (a == "--bbs-shut") {
      o.sim.bbsOpen = false;
    } else {
      auto v = value();
      if (!v) return fail(a + " needs a value");
      // Tried for every option with a value but looked at only by the numeric ones, so a directory
      // name that is no number does no harm here.
      auto n = number(*v);
      if (a == "--tcp") {
        // The comparison with the truncated value refuses fractions such as 80.5. The range tests
        // stand before it, so an oversized number never reaches the cast to int.
        if (!n || *n < 1 || *n > 65535 || *n != static_cast<int>(*n)) return fail("bad port " + *v);
        o.transport = Transport::Tcp;
        o.tcpPort = static_cast<std::uint16_t>(*n);
      } else if (a == "--files") {
        o.filesDir = *v;
      } else if (a == "--record") {
        o.recordFile = *v;
      } else if (a == "--make-message") {
        o.makeMessage = *v;
      } else if (a == "--make-samples") {
        o.makeSamplesDir = *v;
      } else if (a == "--station" || a == "--bcast" || a == "--bbs") {
        // The encoded address is used only as a test; the option keeps the text as typed, to be
        // encoded where it is needed.
        if (!shared::encodeAddress(*v)) return fail("bad callsign " + *v);
        (a == "--station" ? o.station : a == "--bcast" ? o.sim.broadcastCall : o.sim.bbsCall) = *v;
      } else if (a == "--loss") {
        if (!n || *n < 0 || *n > 1) return fail("loss rate must be 0..1");
        o.sim.lossRate = *n;
      } else if (a == "--neighbours") {
        // The simulator writes a neighbour's number with two digits, so 99 is the most that have
        // callsigns of their own. A fraction is cut off: 2.7 gives 2.
        if (!n || *n < 0 || *n > 99) return fail("neighbours must be 0..99 stations");
        o.sim.neighbours = static_cast<std::uint32_t>(*n);
      } else if (a == "--station-limit") {
        if (!n || *n < 1 || *n > 20) return fail("station limit must be 1..20 requests");
        o.sim.stationLimit = static_cast<std::size_t>(*n);
      } else if (a == "--seed") {
        // The upper bound is the largest 32-bit value; a double holds it exactly, so the
        // comparison is exact and the cast below fits.
        if (!n || *n < 0 || *n > 4294967295.0) return fail("bad seed " + *v);
        o.sim.seed = static_cast<std::uint32_t>(*n);
      } else if (a == "--speed") {
        if (!n || *n < 300 || *n > 10000000) return fail("bit rate must be 300..10000000");
        o.sim.bitRate = static_cast<std::uint32_t>(*n);
      } else if (a == "--time-factor") {
        // The lower bound keeps the factor away from zero, where simulated time would stand still.
        if (!n || *n < 0.01 || *n > 1000) return fail("time factor must be 0.01..1000");
        o.timeFactor = *n;
      } else if (a == "--duration") {
        if (!n || *n < 0) return fail("bad duration " + *v);
        o.durationSeconds = *n;
      } else {
        return fail("unknown option " + a);
      }
    }
  }
  // Done after the loop so that the order of --files and --make-samples does not matter. An
  // explicit --files wins, and with neither option the directory stays empty.
  if (o.filesDir.empty()) o.filesDir = o.makeSamplesDir;
  return o;
}

}  // namespace corvan::satsim
