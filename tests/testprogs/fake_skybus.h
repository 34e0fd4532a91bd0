// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for libskybus.so: records the calls and answers what a test set.
#pragma once

#include <corvan/testprogs/skybus_calls.h>

#include <QApplication>

#include <cstdint>
#include <string>
#include <vector>

namespace corvan::testprogs::test {

// QApplication holds on to argc by reference and to the argv array for its whole life, so all
// three are static. The object is built on the first call and never deleted, which keeps its
// destructor out of the process's static teardown. Later calls return the same one.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "testprogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Zero in every field is the quiet state: calls succeed, nothing is stalled and the card is not
// emulated.
struct FakeBus {
  std::vector<std::string> calls;  // "name mode/handle ..."
  std::uint16_t result = 0;        // answer of every call without its own
  std::uint16_t status = 0;        // of the rotor position calls
  std::uint16_t az = 0, el = 0;
  std::uint16_t freqResult = 0, modeResult = 0;
  std::uint32_t rx = 0, tx = 0, rxMode = 0, txMode = 0;
  bool emulated = false;
  std::int32_t configureResult = 0;
};
// The lambdas in fakeCalls() capture nothing and reach their answers through this one global, so a
// test can change an answer while a dialog is already running on them.
inline FakeBus g_bus;

// Negative arguments mean "not given" and are left out, while zero is kept: str("RotorOpen", 0)
// gives "RotorOpen 0", and str("RotorSetPosition", 7, 90, 10) gives "RotorSetPosition 7 90 10".
inline std::string str(const char* name, long a = -1, long b = -1, long c = -1) {
  std::string s = name;
  for (long v : {a, b, c})
    if (v >= 0) s += " " + std::to_string(v);
  return s;
}

inline SkybusCalls fakeCalls() {
  SkybusCalls c;
  // The handle is 7 here and 9 for the radio, so a logged call shows which device's handle it was
  // given. It is written even when result reports an error.
  c.rotorOpen = [](uint32_t mode, uint32_t, uint32_t, uint16_t, uint16_t* h) -> uint16_t {
    g_bus.calls.push_back(str("RotorOpen", mode));
    *h = 7;
    return g_bus.result;
  };
  c.rotorClose = [](uint16_t h) -> uint16_t {
    g_bus.calls.push_back(str("RotorClose", h));
    return g_bus.result;
  };
  c.rotorSetPosition = [](uint16_t h, uint16_t az, uint16_t el, uint32_t) -> uint16_t {
    g_bus.calls.push_back(str("RotorSetPosition", h, az, el));
    return g_bus.status ? g_bus.status : g_bus.result;
  };
  // Both angles are written whatever is returned, so the caller has to judge from the return value
  // whether they count.
  c.rotorGetPosition = [](uint16_t h, uint16_t* az, uint16_t* el) -> uint16_t {
    g_bus.calls.push_back(str("RotorGetPosition", h));
    *az = g_bus.az;
    *el = g_bus.el;
    return g_bus.status ? g_bus.status : g_bus.result;
  };
  c.radioOpen = [](uint32_t mode, uint32_t, uint32_t, uint16_t, uint16_t* h) -> uint16_t {
    g_bus.calls.push_back(str("RadioOpen", mode));
    *h = 9;
    return g_bus.result;
  };
  c.radioClose = [](uint16_t h) -> uint16_t {
    g_bus.calls.push_back(str("RadioClose", h));
    return g_bus.result;
  };
  c.radioSetFrequency = [](uint16_t h, uint32_t rx, uint32_t tx, uint32_t) -> uint16_t {
    g_bus.calls.push_back(str("RadioSetFrequency", h, rx, tx));
    return g_bus.result;
  };
  c.radioGetFrequency = [](uint16_t h, uint32_t* rx, uint32_t* tx) -> uint16_t {
    g_bus.calls.push_back(str("RadioGetFrequency", h));
    // With a freqResult set, rx and tx stay untouched and that code is returned. An error in
    // result alone still fills them. radioGetMode follows the same rule with modeResult.
    if (g_bus.freqResult == 0) *rx = g_bus.rx, *tx = g_bus.tx;
    return g_bus.freqResult ? g_bus.freqResult : g_bus.result;
  };
  c.radioSetMode = [](uint16_t h, uint32_t rx, uint32_t tx, uint32_t) -> uint16_t {
    g_bus.calls.push_back(str("RadioSetMode", h, rx, tx));
    return g_bus.result;
  };
  c.radioGetMode = [](uint16_t h, uint32_t* rx, uint32_t* tx) -> uint16_t {
    g_bus.calls.push_back(str("RadioGetMode", h));
    if (g_bus.modeResult == 0) *rx = g_bus.rxMode, *tx = g_bus.txMode;
    return g_bus.modeResult ? g_bus.modeResult : g_bus.result;
  };
  c.isEmulated = [](uint16_t h) -> int {
    g_bus.calls.push_back(str("SkybusIsEmulated", h));
    return g_bus.emulated ? 1 : 0;
  };
  c.configure = [](void*) -> int32_t {
    g_bus.calls.push_back("SkybusConfigure");
    return g_bus.configureResult;
  };
  return c;
}

}  // namespace corvan::testprogs::test
