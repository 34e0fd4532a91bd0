// SPDX-License-Identifier: GPL-3.0-or-later
// The handle table and the forwarding to the drivers: hosted in this
// process, or in the process that hosts them for the user (share.h). One
// mutex guards everything; driver calls and forwarded requests are short
// (the set-up dialog is not reached from here), so they run under it.
#include "driver_lookup.h"
#include "share.h"
#include "wire.h"

#include <corvan/kestrel/kestrel.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/skybus/skybus.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvan::skybus {
namespace {

// Keeps a table of open handles and turns each public call into a Request for the driver behind
// the handle. The public functions take the mutex, find the handle or driver and pass the request
// to call, which runs it in this process when the driver is hosted here and otherwise sends it to
// the host. In a hosting process a detached thread serves the other programs through the same
// local functions and the same mutex. Control handles are counted by the host, so the driver is
// opened by the first and closed by the last across the programs. When a host disappears, reattach
// finds or becomes the next one and opens this process's control handles again.
constexpr std::size_t kMaxHandles = 64;
// Used in both directions: by a client waiting for a reply and by the host waiting for the rest of
// a request.
constexpr int kReplyTimeoutMs = 3000;

// Handles and the serving thread keep plain pointers to this object, so it must neither move nor
// be freed. The list therefore holds it by unique_ptr, and no entry is taken out.
struct LoadedDriver {
  std::string key;   // the driver file and the config folder
  std::string path;  // what dlopen is given
  std::filesystem::path socket;
  // Hosted here (lib set) or forwarded to the host (fd >= 0).
  void* lib = nullptr;
  KestrelDriverProcFn proc = nullptr;
  KestrelRotorMessageFn rotor = nullptr;
  KestrelRadioMessageFn radio = nullptr;
  SkybusDeviceTextFn text = nullptr;  // optional
  // The first index is SKYBUS_ROTOR or SKYBUS_RADIO. The counts include handles held by other
  // programs; a process that forwards its calls leaves the counting to its host.
  std::map<std::uint16_t, int> controls[2];  // hosted: open control handles per device and unit
  int fd = -1;
  bool hosting = false;  // this process listens on socket
};

// One open handle of this process. The bands are kept after the open because reattach needs them
// to open the radio again at a new host.
struct Handle {
  int device;
  std::uint32_t mode;
  LoadedDriver* driver;
  std::uint16_t unit;
  std::uint32_t bands;
};

struct State {
  std::mutex mutex;
  std::vector<std::unique_ptr<LoadedDriver>> drivers;
  std::map<std::uint16_t, Handle> handles;
  std::uint16_t next = 1;
  std::optional<std::string> selected[2];
  std::string lastError;
  bool stopping = false;  // the process is ending: the drivers are going away
};

// Never destroyed: the drivers loaded from here must outlive every static
// destructor that might still call in at exit.
State& state() {
  static State* s = new State;
  return *s;
}

std::string configuredName(State& s, int device) {
  // A name chosen by the program wins over the file. The file is read at each lookup, so an edited
  // setting applies to the next open without a restart.
  if (s.selected[device]) return *s.selected[device];
  const platform::Profile ini(platform::configFile("skybus.ini"));
  return ini.getString("Drivers", device == SKYBUS_ROTOR ? "Rotor" : "Radio", "kestrel", 255);
}

void fail(State& s, std::string why) {
  std::fprintf(stderr, "skybus: %s\n", why.c_str());
  s.lastError = std::move(why);
}

// ---- hosted drivers (the mutex is held) ----

bool hasDevice(const LoadedDriver& d, int device) {
  return device == SKYBUS_ROTOR ? d.rotor != nullptr : d.radio != nullptr;
}

// Passes one message to a driver in this process. Queries that answer through pointers get the
// addresses of local variables, and the values travel back in out1 and out2, since an address from
// another process would mean nothing here.
Reply localMessage(LoadedDriver& d, int device, std::uint16_t unit, std::uint16_t message,
                   std::uint32_t a, std::uint32_t b) {
  Reply out;
  if (!hasDevice(d, device)) {
    out.result = SKYBUS_NO_DRIVER;
    return out;
  }
  // Only the messages of the call table travel: another program must not
  // reach a message that a driver might read as a pointer.
  const std::uint16_t last = device == SKYBUS_ROTOR ? ROTOR_GETPOS : RADIO_GETMODE;
  // The upper limit depends on the device, as rotor and radio have separate message numbers.
  // Anything outside is answered without the driver being called.
  if (message < 1 || message > last) {
    out.result = KESTREL_UNSUPPORTED;
    return out;
  }
  if (device == SKYBUS_ROTOR) {
    if (message == ROTOR_GETPOS) {
      std::uint16_t az = 0, el = 0;
      out.result = d.rotor(unit, message, reinterpret_cast<std::uintptr_t>(&az), reinterpret_cast<std::uintptr_t>(&el));
      out.out1 = az, out.out2 = el;
    } else {
      out.result = d.rotor(unit, message, a, b);
    }
  } else if (message == RADIO_GETFREQ || message == RADIO_GETMODE) {
    std::uint32_t rx = 0, tx = 0;
    out.result = d.radio(unit, message, reinterpret_cast<std::uintptr_t>(&rx), reinterpret_cast<std::uintptr_t>(&tx), 0);
    out.out1 = rx, out.out2 = tx;
  } else {
    out.result = d.radio(unit, message, a, b, 0);
  }
  return out;
}

// Counts a control handle and opens the device for the first one. A second handle on the same unit
// only raises the count, so its bands have no effect on a radio that is already open.
std::uint16_t localControlOpen(LoadedDriver& d, int device, std::uint16_t unit, std::uint32_t bands) {
  if (!hasDevice(d, device)) return SKYBUS_NO_DRIVER;
  int& controls = d.controls[device][unit];
  if (controls == 0) {
    // The band mask goes into the upper half of the last radio parameter: bands 0x0102 becomes
    // 0x01020000. Bits above the low 16 are dropped.
    std::uint16_t r = device == SKYBUS_ROTOR
                          ? d.rotor(unit, ROTOR_OPEN, 0, 0)
                          : d.radio(unit, RADIO_OPEN, 0, 0, static_cast<std::uintptr_t>(bands & 0xFFFF) << 16);
    // The count is still 0 here, so a failed open holds nothing and the next control open asks the
    // driver again.
    if (r != 0) return r;
  }
  ++controls;
  return SKYBUS_OK;
}

// Gives up one control handle. With two open, the first close only lowers the count to 1 and the
// second sends the close message. With none open it answers success and leaves the driver alone.
std::uint16_t localControlClose(LoadedDriver& d, int device, std::uint16_t unit) {
  if (!hasDevice(d, device)) return SKYBUS_NO_DRIVER;
  int& controls = d.controls[device][unit];
  if (controls <= 0) return SKYBUS_OK;
  if (--controls > 0) return SKYBUS_OK;
  return device == SKYBUS_ROTOR ? d.rotor(unit, ROTOR_CLOSE, 0, 0) : d.radio(unit, RADIO_CLOSE, 0, 0, 0);
}

// The common entry for requests from this process and from peers, called with the mutex held.
// After stopAtExit has run it refuses them, because the driver's own static objects may already be
// gone.
Reply localCall(State& s, LoadedDriver& d, const Request& r) {
  Reply out;
  if (s.stopping) {
    out.result = SKYBUS_NO_DRIVER;
    return out;
  }
  switch (r.op) {
    case Op::Message:
      return localMessage(d, r.device, r.unit, r.message, r.a, r.b);
    case Op::ControlOpen:
      out.result = localControlOpen(d, r.device, r.unit, r.a);
      return out;
    case Op::ControlClose:
      out.result = localControlClose(d, r.device, r.unit);
      return out;
    case Op::RadioIsOpen:
      // Looking up a unit that was never opened adds a count of 0, which reads as closed.
      out.result = d.controls[SKYBUS_RADIO][r.unit] > 0 ? 1 : 0;
      return out;
    case Op::IsEmulated:
      out.result = d.proc(1, 0, KESTREL_DRV_QUERYEMULATED, 0, 0) == 1 ? 1 : 0;
      return out;
  }
  return out;
}

// What a hosted driver says of a device (DeviceText), at most kMaxText bytes.
std::string localDeviceText(LoadedDriver& d, int device, std::uint16_t unit, std::uint32_t what) {
  if (!d.text || !hasDevice(d, device)) return {};
  char buffer[kMaxText + 1] = {};
  const std::int32_t n = d.text(static_cast<std::uint16_t>(device), unit, static_cast<std::uint16_t>(what), buffer,
                                sizeof buffer);
  if (n <= 0) return {};
  buffer[kMaxText] = '\0';
  // The shorter of the reported length and the text really in the buffer counts: a driver that
  // answers 10 but wrote "abc" yields 3 bytes. The terminator set above keeps strlen inside the
  // buffer.
  return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), std::strlen(buffer)));
}

// Serves the other processes' requests for a hosted driver. A peer that goes
// away gives up the control handles it held.
void serve(int listenFd, LoadedDriver* d) {
  struct Peer {
    int fd;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> held;
  };
  std::vector<Peer> peers;
  State& s = state();
  for (;;) {
    // The poll list is rebuilt each round with the listener at 0 and peer i - 1 at position i. A
    // peer accepted in this round goes to the end of peers and is first polled in the next round,
    // so the positions still match.
    std::vector<pollfd> fds{{listenFd, POLLIN, 0}};
    for (const Peer& p : peers) fds.push_back({p.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      int fd = acceptPeer(listenFd);
      if (fd >= 0) peers.push_back({fd, {}});
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Peer& p = peers[i - 1];
      std::uint8_t buf[kRequestSize];
      Request r;
      // A closed connection, an incomplete record and a request that cannot be decoded all end the
      // same way: the peer is dropped below.
      bool ok = readFull(p.fd, buf, sizeof buf, kReplyTimeoutMs) && decode(buf, r);
      if (ok) {
        Reply out;
        std::string text;
        {
          // The lock covers only the driver call. The reply is written after its release, so a
          // peer that reads slowly does not hold up this program's own calls.
          std::lock_guard lock(s.mutex);
          if (r.op == Op::DeviceText)
            text = localDeviceText(*d, r.device, r.unit, r.a), out.result = static_cast<std::uint16_t>(text.size());
          else
            out = localCall(s, *d, r);
        }
        // Each successful open adds an entry, so a peer with two control handles on one unit is
        // listed twice, and a close removes just one of them.
        if (r.op == Op::ControlOpen && out.result == SKYBUS_OK) p.held.emplace_back(r.device, r.unit);
        if (r.op == Op::ControlClose) {
          auto it = std::find(p.held.begin(), p.held.end(), std::make_pair(r.device, r.unit));
          if (it != p.held.end()) p.held.erase(it);
        }
        const auto bytes = encode(out);
        // For a text request the reply's result is the number of bytes that follow. An empty text
        // sends the reply alone.
        ok = writeFull(p.fd, bytes.data(), bytes.size()) && (text.empty() || writeFull(p.fd, text.data(), text.size()));
      }
      if (!ok) {
        std::lock_guard lock(s.mutex);
        // Each entry left gives back one count, so the device closes if this peer held the last
        // control handle, even when its program crashed.
        for (const auto& [device, unit] : p.held) localControlClose(*d, device, unit);
        p.held.clear();
        ::close(p.fd);
        p.fd = -1;
      }
    }
    // Dropped peers are removed only after the loop, because erasing one earlier would shift the
    // positions that link peers to the poll list.
    std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
  }
}

// The drivers go away with the process: serve nothing more, and take the
// sockets down so that the next program hosts at once.
void stopAtExit() {
  State& s = state();
  // Taking the lock waits for a driver call in progress to end before the flag is set.
  std::lock_guard lock(s.mutex);
  s.stopping = true;
  for (const auto& d : s.drivers)
    if (d->hosting) ::unlink(d->socket.c_str());
}

// Loads, enables and hosts the driver here.
bool loadHere(State& s, LoadedDriver& d) {
  void* lib = ::dlopen(d.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = ::dlerror();
    fail(s, "cannot load driver " + d.path + ": " + (e ? e : "?"));
    return false;
  }
  auto proc = reinterpret_cast<KestrelDriverProcFn>(::dlsym(lib, "DriverProc"));
  auto rotor = reinterpret_cast<KestrelRotorMessageFn>(::dlsym(lib, "RotorMessage"));
  auto radio = reinterpret_cast<KestrelRadioMessageFn>(::dlsym(lib, "RadioMessage"));
  if (!proc || (!rotor && !radio)) {
    fail(s, d.path + " is not a rotor/radio driver");
    ::dlclose(lib);
    return false;
  }
  // Enabling is tried only after a successful load, and 0 means failure for both. Either failure
  // sends DRV_FREE before the library is unloaded.
  if (proc(1, 0, DRV_LOAD, 0, 0) == 0 || proc(1, 0, DRV_ENABLE, 0, 0) == 0) {
    fail(s, d.path + " could not be enabled");
    proc(1, 0, DRV_FREE, 0, 0);
    ::dlclose(lib);
    return false;
  }
  proc(1, 0, DRV_OPEN, 0, 0);
  // The entry points are stored only once the driver is enabled, so a failed load leaves them null
  // and hasDevice answers no.
  d.lib = lib, d.proc = proc, d.rotor = rotor, d.radio = radio;
  d.text = reinterpret_cast<SkybusDeviceTextFn>(::dlsym(lib, "DeviceText"));
  // Registered after the driver's own static objects, so it runs before them.
  static bool registered = (std::atexit(stopAtExit), true);
  (void)registered;
  if (!d.socket.empty()) {
    // A failure to listen is not an error: the driver still works for this program, but others
    // cannot join it.
    int listenFd = listenHost(d.socket);
    if (listenFd >= 0) {
      d.hosting = true;
      // The caller holds the mutex, so the new thread can accept a peer but cannot reach the
      // driver until the call that loaded it has finished.
      std::thread(serve, listenFd, &d).detach();
    }
  }
  return true;
}

// Joins the host of the driver, or becomes it.
bool attach(State& s, LoadedDriver& d) {
  // Without a socket path there is nothing to share: no lock is taken and the driver is loaded for
  // this process alone.
  const int lock = d.socket.empty() ? -1 : lockElection(d.socket);
  bool ok = false;
  if (lock >= 0) {
    d.fd = connectHost(d.socket);
    ok = d.fd >= 0;
  }
  if (!ok) ok = loadHere(s, d);
  // Released only after connecting or after loadHere has begun to listen, so a program waiting for
  // the lock then finds the host. The value -1 is ignored.
  unlockElection(lock);
  return ok;
}

Reply call(State& s, LoadedDriver& d, const Request& r);

// After the host went away: join the next one (or host), and hold again the
// control handles of this process.
bool reattach(State& s, LoadedDriver& d) {
  ::close(d.fd);
  // call takes fd below 0 to mean hosted here, so the old number must go before attach decides
  // anew. It stays -1 when this process becomes the host.
  d.fd = -1;
  if (!attach(s, d)) return false;
  // Every control handle is sent separately, so the new host's count matches: three handles on a
  // unit give three opens, of which only the first can reach the driver. Monitor handles hold
  // nothing at the host and need no request.
  for (const auto& [id, h] : s.handles)
    if (h.driver == &d && h.mode == SKYBUS_MODE_CONTROL) {
      Request r;
      r.op = Op::ControlOpen, r.device = static_cast<std::uint8_t>(h.device), r.unit = h.unit, r.a = h.bands;
      call(s, d, r);
    }
  return true;
}

Reply remoteCall(LoadedDriver& d, const Request& r, bool& ok) {
  const auto bytes = encode(r);
  std::uint8_t buf[kReplySize];
  ok = writeFull(d.fd, bytes.data(), bytes.size()) && readFull(d.fd, buf, sizeof buf, kReplyTimeoutMs);
  return ok ? decodeReply(buf) : Reply{};
}

// Runs a request where the driver lives, with the mutex held. If the connection fails, it
// reattaches and tries once more, either here or at the new host. Reattaching closes the old
// socket, so a late answer cannot be taken for the reply to the next request.
Reply call(State& s, LoadedDriver& d, const Request& r) {
  if (d.fd < 0) return localCall(s, d, r);
  bool ok = false;
  Reply out = remoteCall(d, r, ok);
  if (ok) return out;
  if (!reattach(s, d)) return Reply{SKYBUS_NO_DRIVER, 0, 0};
  return d.fd < 0 ? localCall(s, d, r) : remoteCall(d, r, ok);
}

// What the driver of a device says of it, here or from its host.
std::string deviceText(LoadedDriver& d, int device, std::uint16_t unit, std::uint32_t what) {
  if (d.fd < 0) return localDeviceText(d, device, unit, what);
  Request r;
  r.op = Op::DeviceText, r.device = static_cast<std::uint8_t>(device), r.unit = unit, r.a = what;
  const auto bytes = encode(r);
  std::uint8_t buf[kReplySize];
  if (!writeFull(d.fd, bytes.data(), bytes.size()) || !readFull(d.fd, buf, sizeof buf, kReplyTimeoutMs)) return {};
  const Reply reply = decodeReply(buf);
  // The reply's result gives the length of the text that follows. For 0 the read below asks for no
  // bytes and succeeds at once, which gives an empty text.
  std::string text(std::min<std::size_t>(reply.result, kMaxText), '\0');
  if (reply.result > kMaxText || !readFull(d.fd, text.data(), text.size(), kReplyTimeoutMs)) return {};
  return text;
}

// The driver of a device: joined or loaded on first use.
LoadedDriver* driverFor(State& s, int device) {
  const std::string name = configuredName(s, device);
  // Finds the LoadedDriver for the current setting, or makes one. Two names that lead to the same
  // file give the same object, so rotor and radio usually share a driver.
  auto candidates = driverCandidates(name, searchDirs());
  if (!candidates) {
    fail(s, "not a driver name: \"" + name + "\"");
    return nullptr;
  }
  // The first file that exists; a bare name is left to the loader's search.
  std::string path;
  for (const auto& c : *candidates) {
    std::error_code ec;
    if (c.find('/') == std::string::npos || std::filesystem::is_regular_file(c, ec)) {
      path = c;
      break;
    }
  }
  // Only a value with a slash can get here, since a plain name ends its candidates with a bare
  // file name that the loop accepts unseen.
  if (path.empty()) {
    fail(s, "cannot find driver \"" + name + "\"");
    return nullptr;
  }
  std::error_code ec;
  // Resolving links lets different paths to one file share a key and so a host. On an error, as
  // for a bare name left to the loader, the path stays as it was.
  if (auto canonical = std::filesystem::canonical(path, ec); !ec) path = canonical.string();
  const std::string key = path + "\n" + platform::configDir().string();
  for (auto& d : s.drivers)
    if (d->key == key) return d.get();
  auto d = std::make_unique<LoadedDriver>();
  d->key = key;
  d->path = path;
  d->socket = shareSocketPath(key);
  // A driver that could not be attached is not kept, so the next open starts afresh.
  if (!attach(s, *d)) return nullptr;
  s.drivers.push_back(std::move(d));
  return s.drivers.back().get();
}

Reply message(State& s, const Handle& h, std::uint16_t msg, std::uint32_t a = 0, std::uint32_t b = 0) {
  Request r;
  r.op = Op::Message, r.device = static_cast<std::uint8_t>(h.device), r.unit = h.unit, r.message = msg;
  r.a = a, r.b = b;
  return call(s, *h.driver, r);
}

std::uint16_t open(int device, std::uint32_t mode, std::uint32_t bands, std::uint16_t unit,
                   std::uint16_t* out) {
  if (mode != SKYBUS_MODE_MONITOR && mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
  if (!out) return SKYBUS_BAD_POINTER;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Checked before the driver is looked up, so a full table neither loads a driver nor opens a
  // device.
  if (s.handles.size() >= kMaxHandles) return SKYBUS_NO_HANDLES;
  LoadedDriver* d = driverFor(s, device);
  if (!d) return SKYBUS_NO_DRIVER;
  Handle h{device, mode, d, unit, bands};
  if (mode == SKYBUS_MODE_CONTROL) {
    Request r;
    r.op = Op::ControlOpen, r.device = static_cast<std::uint8_t>(device), r.unit = unit, r.a = bands;
    // The handle is not in the table yet. If the host is lost during this call, reattach restores
    // only the older handles and the repeated request opens this one, so it is counted once.
    if (std::uint16_t result = call(s, *d, r).result; result != 0) return result;
  } else {
    // A monitor still needs a unit the driver knows.
    std::uint16_t r = message(s, h, device == SKYBUS_ROTOR ? ROTOR_QUERY : RADIO_QUERY).result;
    // A driver that answers 0 has not recognised the query, and passing that on would look like
    // success without a handle.
    if (r != KESTREL_QUERY_ANSWER) return r == 0 ? KESTREL_UNSUPPORTED : r;
  }
  while (s.next == 0 || s.handles.count(s.next)) ++s.next;
  // Numbers rise and wrap from 65535 to 0, which is skipped because 0 is not a valid handle. With
  // at most 64 in use the search above soon finds a free one, and a closed number is not reused at
  // once.
  const std::uint16_t id = s.next++;
  s.handles.emplace(id, h);
  s.lastError.clear();
  *out = id;
  return SKYBUS_OK;
}

std::uint16_t close(int device, std::uint16_t id) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.handles.find(id);
  if (it == s.handles.end() || it->second.device != device) return SKYBUS_BAD_HANDLE;
  const Handle h = it->second;
  // The entry goes before the request is sent, so a reattach during the close does not open the
  // device again for this handle. The handle is gone even when the driver reports an error.
  s.handles.erase(it);
  if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_OK;
  Request r;
  r.op = Op::ControlClose, r.device = static_cast<std::uint8_t>(device), r.unit = h.unit;
  return call(s, *h.driver, r).result;
}

// Runs fn(state, handle) for an open handle of the device under the lock.
template <typename Fn>
std::uint16_t with(int device, std::uint16_t id, Fn fn) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.handles.find(id);
  if (it == s.handles.end() || it->second.device != device) return SKYBUS_BAD_HANDLE;
  return fn(s, it->second);
}

bool radioOpen(State& s, const Handle& h) {
  Request r;
  r.op = Op::RadioIsOpen, r.device = SKYBUS_RADIO, r.unit = h.unit;
  return call(s, *h.driver, r).result == 1;
}

}  // namespace
}  // namespace corvan::skybus

using namespace corvan::skybus;

extern "C" {

SKYBUS_API uint16_t RotorOpen(uint32_t mode, uint32_t, uint32_t, uint16_t unit, uint16_t* handle) {
  return open(SKYBUS_ROTOR, mode, 0, unit, handle);
}

SKYBUS_API uint16_t RotorClose(uint16_t handle) { return close(SKYBUS_ROTOR, handle); }

SKYBUS_API uint16_t RotorSetPosition(uint16_t handle, uint16_t azimuth, uint16_t elevation, uint32_t) {
  return with(SKYBUS_ROTOR, handle, [&](State& s, const Handle& h) -> uint16_t {
    // A monitor handle may read but not move the rotor; the request is refused before it reaches
    // the driver.
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return message(s, h, ROTOR_SETPOS, azimuth, elevation).result;
  });
}

SKYBUS_API uint16_t RotorGetPosition(uint16_t handle, uint16_t* azimuth, uint16_t* elevation) {
  if (!azimuth || !elevation) return SKYBUS_BAD_POINTER;
  return with(SKYBUS_ROTOR, handle, [&](State& s, const Handle& h) -> uint16_t {
    // Both outputs are written whatever the result, because a non-zero result can be a stall
    // status that comes with a position. The radio queries below differ: they write only on 0.
    const Reply r = message(s, h, ROTOR_GETPOS);
    *azimuth = static_cast<uint16_t>(r.out1);
    *elevation = static_cast<uint16_t>(r.out2);
    return r.result;
  });
}

SKYBUS_API uint16_t RadioOpen(uint32_t mode, uint32_t bands, uint32_t, uint16_t unit, uint16_t* handle) {
  return open(SKYBUS_RADIO, mode, bands, unit, handle);
}

SKYBUS_API uint16_t RadioClose(uint16_t handle) { return close(SKYBUS_RADIO, handle); }

SKYBUS_API uint16_t RadioSetFrequency(uint16_t handle, uint32_t receiveHz, uint32_t transmitHz, uint32_t) {
  return with(SKYBUS_RADIO, handle, [&](State& s, const Handle& h) -> uint16_t {
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return message(s, h, RADIO_SETFREQ, receiveHz, transmitHz).result;
  });
}

// The two values of a radio query, when a radio is open.
static uint16_t radioQuery(uint16_t handle, uint16_t msg, uint32_t* rxOut, uint32_t* txOut) {
  if (!rxOut || !txOut) return SKYBUS_BAD_POINTER;
  return with(SKYBUS_RADIO, handle, [&](State& s, const Handle& h) -> uint16_t {
    // This asks the host's count, so a monitor handle gets values when another program has opened
    // the radio. Both requests run under one lock.
    if (!radioOpen(s, h)) return SKYBUS_NOT_AVAILABLE;
    const Reply r = message(s, h, msg);
    if (r.result != 0) return r.result;
    *rxOut = r.out1;
    *txOut = r.out2;
    return SKYBUS_OK;
  });
}

SKYBUS_API uint16_t RadioGetFrequency(uint16_t handle, uint32_t* receiveHz, uint32_t* transmitHz) {
  return radioQuery(handle, RADIO_GETFREQ, receiveHz, transmitHz);
}

SKYBUS_API uint16_t RadioSetMode(uint16_t handle, uint32_t receiveMode, uint32_t transmitMode, uint32_t) {
  return with(SKYBUS_RADIO, handle, [&](State& s, const Handle& h) -> uint16_t {
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return message(s, h, RADIO_SETMODE, receiveMode, transmitMode).result;
  });
}

SKYBUS_API uint16_t RadioGetMode(uint16_t handle, uint32_t* receiveMode, uint32_t* transmitMode) {
  return radioQuery(handle, RADIO_GETMODE, receiveMode, transmitMode);
}

SKYBUS_API int SkybusIsEmulated(uint16_t handle) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.handles.find(handle);
  if (it == s.handles.end()) return 0;
  Request r;
  r.op = Op::IsEmulated, r.device = static_cast<std::uint8_t>(it->second.device), r.unit = it->second.unit;
  // Any result other than 1, including the error code for a lost driver, becomes 0.
  return call(s, *it->second.driver, r).result == 1 ? 1 : 0;
}

SKYBUS_API int32_t SkybusConfigure(void* owner) {
  State& s = state();
  std::vector<LoadedDriver*> done;
  // The lowest of the results combined here, so one dialog is enough to replace it: no dialog and
  // a cancelled one give 0, a cancelled and a changed one give 2.
  int32_t best = SKYBUS_CONFIGURE_NO_DIALOG;
  for (int device : {SKYBUS_ROTOR, SKYBUS_RADIO}) {
    KestrelDriverProcFn proc = nullptr;
    {
      std::lock_guard lock(s.mutex);
      LoadedDriver* d = driverFor(s, device);
      if (!d) return SKYBUS_CONFIGURE_NO_DRIVER;
      if (std::find(done.begin(), done.end(), d) != done.end()) continue;  // rotor and radio in one driver
      done.push_back(d);
      if (d->fd >= 0) {
        // The owner window belongs to this process and would mean nothing to the host, so the
        // dialog is not forwarded.
        fail(s, "the driver is in use by another program; its set-up dialog opens only where the driver runs");
        return SKYBUS_CONFIGURE_ELSEWHERE;
      }
      proc = d->proc;
    }
    // Not under the lock: the dialog runs as long as the user keeps it open,
    // and the other programs' calls go on meanwhile. Drivers stay loaded
    // until the process ends, so proc stays valid.
    if (proc(1, 0, DRV_QUERYCONFIGURE, 0, 0) == 0) continue;
    const int32_t r = proc(1, 0, DRV_CONFIGURE, reinterpret_cast<intptr_t>(owner), 0);
    best = std::max(best, r);
  }
  return best;
}

// Only later lookups see the change. Handles already open keep the driver they were opened with.
SKYBUS_API void SkybusSelectDriver(int device, const char* name) {
  if (device != SKYBUS_ROTOR && device != SKYBUS_RADIO) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (name)
    s.selected[device] = name;
  else
    s.selected[device].reset();
}

SKYBUS_API int SkybusDeviceText(int device, uint16_t unit, int what, char* buffer, int capacity) {
  if (device != SKYBUS_ROTOR && device != SKYBUS_RADIO) return 0;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The lookup goes by device and not by handle, so this works after a failed open, but it may
  // itself join or load the driver.
  LoadedDriver* d = driverFor(s, device);
  const std::string text = d ? deviceText(*d, device, unit, static_cast<std::uint32_t>(what)) : std::string();
  if (buffer && capacity > 0) {
    // One byte is kept for the terminator: "abc" with capacity 3 copies "ab" and still answers 3,
    // which tells the caller that the text was cut.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}

SKYBUS_API int SkybusLastError(char* buffer, int capacity) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // A null buffer or a capacity of 0 copies nothing, so a caller can ask for the length first. The
  // next successful open clears the text.
  if (buffer && capacity > 0) {
    const std::size_t n = std::min(s.lastError.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, s.lastError.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(s.lastError.size());
}

}  // extern "C"
