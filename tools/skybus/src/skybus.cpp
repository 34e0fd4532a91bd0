// The handle table and the forwarding to the loaded drivers. One mutex
// guards everything; driver calls are short (the set-up dialog is not
// reached from here), so they run under it.
#include "driver_lookup.h"

#include <corvan/kestrel/kestrel.h>
#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>
#include <corvan/skybus/skybus.h>

#include <dlfcn.h>

#include <algorithm>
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

constexpr std::size_t kMaxHandles = 64;

struct LoadedDriver {
  std::string path;
  void* lib = nullptr;
  KestrelDriverProcFn proc = nullptr;
  KestrelRotorMessageFn rotor = nullptr;
  KestrelRadioMessageFn radio = nullptr;
  std::map<std::uint16_t, int> controls[2];  // per device and unit: open control handles
};

struct Handle {
  int device;
  std::uint32_t mode;
  LoadedDriver* driver;
  std::uint16_t unit;
};

struct State {
  std::mutex mutex;
  std::vector<std::unique_ptr<LoadedDriver>> drivers;
  std::map<std::uint16_t, Handle> handles;
  std::uint16_t next = 1;
  std::optional<std::string> selected[2];
  std::string lastError;
};

// Never destroyed: the drivers loaded from here must outlive every static
// destructor that might still call in at exit.
State& state() {
  static State* s = new State;
  return *s;
}

std::string configuredName(State& s, int device) {
  if (s.selected[device]) return *s.selected[device];
  const platform::Profile ini(platform::configFile("skybus.ini"));
  return ini.getString("Drivers", device == SKYBUS_ROTOR ? "Rotor" : "Radio", "kestrel", 255);
}

void fail(State& s, std::string why) {
  std::fprintf(stderr, "skybus: %s\n", why.c_str());
  s.lastError = std::move(why);
}

// The driver of a device, loaded and enabled on first use.
LoadedDriver* driverFor(State& s, int device) {
  const std::string name = configuredName(s, device);
  auto candidates = driverCandidates(name, searchDirs());
  if (!candidates) {
    fail(s, "not a driver name: \"" + name + "\"");
    return nullptr;
  }
  void* lib = nullptr;
  std::string path, errors;
  for (const auto& c : *candidates) {
    lib = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib) {
      path = c;
      break;
    }
    if (const char* e = ::dlerror()) errors += std::string(errors.empty() ? "" : "; ") + e;
  }
  if (!lib) {
    fail(s, "cannot load driver \"" + name + "\": " + errors);
    return nullptr;
  }
  // The same library found again (dlopen hands out one handle per library).
  for (auto& d : s.drivers) {
    if (d->lib == lib) {
      ::dlclose(lib);
      if (device == SKYBUS_ROTOR ? d->rotor == nullptr : d->radio == nullptr) {
        fail(s, path + " has no " + (device == SKYBUS_ROTOR ? "RotorMessage" : "RadioMessage"));
        return nullptr;
      }
      return d.get();
    }
  }
  auto d = std::make_unique<LoadedDriver>();
  d->path = path;
  d->lib = lib;
  d->proc = reinterpret_cast<KestrelDriverProcFn>(::dlsym(lib, "DriverProc"));
  d->rotor = reinterpret_cast<KestrelRotorMessageFn>(::dlsym(lib, "RotorMessage"));
  d->radio = reinterpret_cast<KestrelRadioMessageFn>(::dlsym(lib, "RadioMessage"));
  const bool hasDevice = device == SKYBUS_ROTOR ? d->rotor != nullptr : d->radio != nullptr;
  if (!d->proc || !hasDevice) {
    fail(s, path + " is not a rotor/radio driver");
    ::dlclose(lib);
    return nullptr;
  }
  if (d->proc(1, 0, DRV_LOAD, 0, 0) == 0 || d->proc(1, 0, DRV_ENABLE, 0, 0) == 0) {
    fail(s, path + " could not be enabled");
    d->proc(1, 0, DRV_FREE, 0, 0);
    ::dlclose(lib);
    return nullptr;
  }
  d->proc(1, 0, DRV_OPEN, 0, 0);
  s.drivers.push_back(std::move(d));
  return s.drivers.back().get();
}

std::uint16_t send(const Handle& h, std::uint16_t message, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0,
                   std::uintptr_t p3 = 0) {
  if (h.device == SKYBUS_ROTOR) return h.driver->rotor(h.unit, message, p1, p2);
  return h.driver->radio(h.unit, message, p1, p2, p3);
}

std::uint16_t open(int device, std::uint32_t mode, std::uint32_t bands, std::uint16_t unit,
                   std::uint16_t* out) {
  if (mode != SKYBUS_MODE_MONITOR && mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
  if (!out) return SKYBUS_BAD_POINTER;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.handles.size() >= kMaxHandles) return SKYBUS_NO_HANDLES;
  LoadedDriver* d = driverFor(s, device);
  if (!d) return SKYBUS_NO_DRIVER;
  Handle h{device, mode, d, unit};
  int& controls = d->controls[device][unit];
  if (mode == SKYBUS_MODE_CONTROL) {
    if (controls == 0) {
      std::uint16_t r = device == SKYBUS_ROTOR
                            ? send(h, ROTOR_OPEN)
                            : send(h, RADIO_OPEN, 0, 0, static_cast<std::uintptr_t>(bands & 0xFFFF) << 16);
      if (r != 0) return r;
    }
    ++controls;
  } else {
    // A monitor still needs a unit the driver knows.
    std::uint16_t r = send(h, device == SKYBUS_ROTOR ? ROTOR_QUERY : RADIO_QUERY);
    if (r != KESTREL_QUERY_ANSWER) return r == 0 ? KESTREL_UNSUPPORTED : r;
  }
  while (s.next == 0 || s.handles.count(s.next)) ++s.next;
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
  s.handles.erase(it);
  if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_OK;
  int& controls = h.driver->controls[device][h.unit];
  if (--controls > 0) return SKYBUS_OK;
  controls = 0;
  return send(h, device == SKYBUS_ROTOR ? ROTOR_CLOSE : RADIO_CLOSE);
}

// Runs fn(handle) for an open handle of the device under the lock.
template <typename Fn>
std::uint16_t with(int device, std::uint16_t id, Fn fn) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.handles.find(id);
  if (it == s.handles.end() || it->second.device != device) return SKYBUS_BAD_HANDLE;
  return fn(it->second);
}

bool radioOpen(const Handle& h) { return h.driver->controls[SKYBUS_RADIO][h.unit] > 0; }

}  // namespace
}  // namespace corvan::skybus

using namespace corvan::skybus;

extern "C" {

SKYBUS_API uint16_t RotorOpen(uint32_t mode, uint32_t, uint32_t, uint16_t unit, uint16_t* handle) {
  return open(SKYBUS_ROTOR, mode, 0, unit, handle);
}

SKYBUS_API uint16_t RotorClose(uint16_t handle) { return close(SKYBUS_ROTOR, handle); }

SKYBUS_API uint16_t RotorSetPosition(uint16_t handle, uint16_t azimuth, uint16_t elevation, uint32_t) {
  return with(SKYBUS_ROTOR, handle, [&](const Handle& h) -> uint16_t {
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return send(h, ROTOR_SETPOS, azimuth, elevation);
  });
}

SKYBUS_API uint16_t RotorGetPosition(uint16_t handle, uint16_t* azimuth, uint16_t* elevation) {
  if (!azimuth || !elevation) return SKYBUS_BAD_POINTER;
  return with(SKYBUS_ROTOR, handle, [&](const Handle& h) -> uint16_t {
    uint16_t az = 0, el = 0;
    uint16_t r = send(h, ROTOR_GETPOS, reinterpret_cast<std::uintptr_t>(&az), reinterpret_cast<std::uintptr_t>(&el));
    *azimuth = az;
    *elevation = el;
    return r;
  });
}

SKYBUS_API uint16_t RadioOpen(uint32_t mode, uint32_t bands, uint32_t, uint16_t unit, uint16_t* handle) {
  return open(SKYBUS_RADIO, mode, bands, unit, handle);
}

SKYBUS_API uint16_t RadioClose(uint16_t handle) { return close(SKYBUS_RADIO, handle); }

SKYBUS_API uint16_t RadioSetFrequency(uint16_t handle, uint32_t receiveHz, uint32_t transmitHz, uint32_t) {
  return with(SKYBUS_RADIO, handle, [&](const Handle& h) -> uint16_t {
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return send(h, RADIO_SETFREQ, receiveHz, transmitHz);
  });
}

SKYBUS_API uint16_t RadioGetFrequency(uint16_t handle, uint32_t* receiveHz, uint32_t* transmitHz) {
  if (!receiveHz || !transmitHz) return SKYBUS_BAD_POINTER;
  return with(SKYBUS_RADIO, handle, [&](const Handle& h) -> uint16_t {
    if (!radioOpen(h)) return SKYBUS_NOT_AVAILABLE;
    uint32_t rx = 0, tx = 0;
    uint16_t r = send(h, RADIO_GETFREQ, reinterpret_cast<std::uintptr_t>(&rx), reinterpret_cast<std::uintptr_t>(&tx));
    if (r != 0) return r;
    *receiveHz = rx;
    *transmitHz = tx;
    return SKYBUS_OK;
  });
}

SKYBUS_API uint16_t RadioSetMode(uint16_t handle, uint32_t receiveMode, uint32_t transmitMode, uint32_t) {
  return with(SKYBUS_RADIO, handle, [&](const Handle& h) -> uint16_t {
    if (h.mode != SKYBUS_MODE_CONTROL) return SKYBUS_BAD_MODE;
    return send(h, RADIO_SETMODE, receiveMode, transmitMode);
  });
}

SKYBUS_API uint16_t RadioGetMode(uint16_t handle, uint32_t* receiveMode, uint32_t* transmitMode) {
  if (!receiveMode || !transmitMode) return SKYBUS_BAD_POINTER;
  return with(SKYBUS_RADIO, handle, [&](const Handle& h) -> uint16_t {
    if (!radioOpen(h)) return SKYBUS_NOT_AVAILABLE;
    uint32_t rx = 0, tx = 0;
    uint16_t r = send(h, RADIO_GETMODE, reinterpret_cast<std::uintptr_t>(&rx), reinterpret_cast<std::uintptr_t>(&tx));
    if (r != 0) return r;
    *receiveMode = rx;
    *transmitMode = tx;
    return SKYBUS_OK;
  });
}

SKYBUS_API void SkybusSelectDriver(int device, const char* name) {
  if (device != SKYBUS_ROTOR && device != SKYBUS_RADIO) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (name)
    s.selected[device] = name;
  else
    s.selected[device].reset();
}

SKYBUS_API int SkybusLastError(char* buffer, int capacity) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (buffer && capacity > 0) {
    const std::size_t n = std::min(s.lastError.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, s.lastError.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(s.lastError.size());
}

}  // extern "C"
