// SPDX-License-Identifier: GPL-3.0-or-later
// Loads libkestrel.so as a tracking program would, enables it on the
// emulated card, tracks the rotor to 90/30 degrees in real time and tunes
// the radio to 145.800 MHz, checking the bytes that reach the card.
// Usage: driver_dlopen_demo /path/to/libkestrel.so
#include <corvan/kestrel/kestrel.h>
#include <corvan/kestrel/kestrel_test.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// A command-line check that loads the driver library and uses it through its exported functions
// alone. It prepares a private config folder, loads the library, enables the driver, exercises the
// rotor and then the radio on the emulated card, and shuts down in the reverse order. Test entry
// points of the library switch a stall on and off and return the bytes sent to a port. Failed
// checks are counted in g_failures, which decides the exit status at the end.
int g_failures = 0;

// Reports and counts but does not stop, so one failure still lets the later checks run.
void check(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++g_failures;
}

// Looks up an entry point and ends the program if it is missing, so callers need no null check.
// The cast is unchecked: Fn must match the function's real signature.
template <typename Fn>
Fn symbol(void* lib, const char* name) {
  void* p = dlsym(lib, name);
  if (!p) {
    std::fprintf(stderr, "missing entry point %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<Fn>(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s libkestrel.so\n", argv[0]);
    return 2;
  }

  // A private config folder with a fast emulated rotor and one radio.
  char tmpl[] = "/tmp/kestrel-demo-XXXXXX";
  // mkdtemp() writes the chosen name over the X characters, so the template has to be a writable
  // array and not a string literal.
  if (!mkdtemp(tmpl)) return 1;
  std::filesystem::path home = tmpl;
  // Must come before dlopen(), because the driver reads kestrel.ini while it is being loaded.
  setenv("CORVAN_HOME", home.c_str(), 1);
  {
    // The inner block closes the stream, so the file is complete on disk before the library reads
    // it.
    std::ofstream ini(home / "kestrel.ini");
    ini << "[ZIZ Setup]\n"
           "Card=Emulated\n"
           "Radio1=IC-Test\nRadio1Port=0\nRadio1Bands=0102\n"
           "[Emulated Card]\nAzimSpeed=20\nElevSpeed=20\nAzimStart=128\nElevStart=0\n"
           "[IC-Test]\n"
           "Frequency=BCD4\n"
           "Open=\\FE,\\FE,\\28,\\E0,\\1A\n"
           "FreqTX=\\FE,\\FE,\\28,\\E0,\\07,!TX \\FD\n"
           "FreqRX=\\FE,\\FE,\\28,\\E0,\\05,!RX \\FD\n";
  }

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  auto driverProc = symbol<KestrelDriverProcFn>(lib, "DriverProc");
  auto rotor = symbol<KestrelRotorMessageFn>(lib, "RotorMessage");
  auto radio = symbol<KestrelRadioMessageFn>(lib, "RadioMessage");
  auto usesEmulated = symbol<int (*)()>(lib, "KestrelTestUsesEmulatedCard");
  auto channelData = symbol<int (*)(int, uint8_t*, int)>(lib, "KestrelTestChannelData");
  auto clearChannel = symbol<void (*)(int)>(lib, "KestrelTestClearChannel");
  auto setStalled = symbol<void (*)(int, int)>(lib, "KestrelTestSetStalled");
  // The string is the mangled name of a C++ constructor, and a null result means it is not
  // exported. If that constructor's signature changes, the string must follow, or the lookup finds
  // nothing for the wrong reason and the check still passes.
  check(dlsym(lib, "_ZN6corvan7kestrel6DriverC1ENS_8platform7ProfileERNS0_10TickSourceENS0_10PortAccessE") == nullptr,
        "internal symbols stay hidden");

  check(driverProc(0, 0, DRV_LOAD, 0, 0) == 1, "DRV_LOAD");
  check(driverProc(0, 0, DRV_ENABLE, 0, 0) == 1, "DRV_ENABLE");
  check(usesEmulated() == 1, "runs on the emulated card");

  // Rotor: open, command 90/30 and watch it converge.
  check(rotor(0, ROTOR_OPEN, 0, 0) == 0, "ROTOR_OPEN");
  check(rotor(0, ROTOR_SETPOS, 90, 30) == 0, "ROTOR_SETPOS 90/30");
  uint16_t az = 0, el = 0;
  bool reached = false;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // The addresses travel as integers and the driver stores 16-bit values through them, so az and
    // el must be uint16_t and stay alive during the call.
    uint16_t status = rotor(0, ROTOR_GETPOS, reinterpret_cast<uintptr_t>(&az), reinterpret_cast<uintptr_t>(&el));
    std::printf("     azimuth %3u  elevation %3u  status %04x\n", az, el, status);
    if (az == 90 && el == 30) {
      reached = true;
      break;
    }
  }
  check(reached, "position converged to 90/30");

  // The stall switch of the emulated rotor: after nine unchanged ticks the
  // status word says so, and closing the rotor clears it.
  setStalled(KESTREL_TEST_AZIMUTH, 1);
  // The stall is switched on before this command, so the rotor is told to move and cannot.
  // Elevation is already at 30, which leaves azimuth as the one axis that can stall.
  rotor(0, ROTOR_SETPOS, 150, 30);
  uint16_t status = 0;
  start = std::chrono::steady_clock::now();
  while (status == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    status = rotor(0, ROTOR_GETPOS, reinterpret_cast<uintptr_t>(&az), reinterpret_cast<uintptr_t>(&el));
  }
  std::printf("     stalled after %.2f s, status %04x\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), status);
  check(status == KESTREL_AZIM_STALLED, "azimuth stall reported");
  setStalled(KESTREL_TEST_AZIMUTH, 0);
  check(rotor(0, ROTOR_CLOSE, 0, 0) == 0, "ROTOR_CLOSE");
  // Zero addresses ask for the status word alone, without a position.
  check(rotor(0, ROTOR_GETPOS, 0, 0) == 0, "stall cleared by closing");
  check(rotor(1, ROTOR_QUERY, 0, 0) == KESTREL_BAD_UNIT, "unit 1 refused");

  // Radio: open with the default bands and tune 145.800 MHz both ways.
  clearChannel(0);
  check(radio(0, RADIO_OPEN, 0, 0, 0) == 0, "RADIO_OPEN");
  check(radio(0, RADIO_SETFREQ, 145800000, 145800000, 0) == 0, "RADIO_SETFREQ 145.800 MHz");
  std::vector<uint8_t> got(256);
  int n = channelData(0, got.data(), static_cast<int>(got.size()));
  // A zero or negative count becomes an empty vector, which then fails the comparison instead of
  // matching leftover zeros.
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // The four frequency bytes are packed decimal digits in units of 10 Hz: 145800000 / 10 =
  // 14580000, sent as 14 58 00 00. The transmit message goes out before the receive one.
  const std::vector<uint8_t> expected = {
      0xFE, 0xFE, 0x28, 0xE0, 0x1A,                               // Open
      0xFE, 0xFE, 0x28, 0xE0, 0x07, 0x14, 0x58, 0x00, 0x00, 0xFD,  // transmit
      0xFE, 0xFE, 0x28, 0xE0, 0x05, 0x14, 0x58, 0x00, 0x00, 0xFD,  // receive
  };
  std::printf("     port A:");
  for (uint8_t b : got) std::printf(" %02X", b);
  std::printf("\n");
  check(got == expected, "port A carries Open and both frequencies");
  uint32_t rx = 0, tx = 0;
  // The receive address comes first and the transmit address second, both for 32-bit values in Hz.
  radio(0, RADIO_GETFREQ, reinterpret_cast<uintptr_t>(&rx), reinterpret_cast<uintptr_t>(&tx), 0);
  check(rx == 145800000 && tx == 145800000, "RADIO_GETFREQ");
  check(radio(0, RADIO_CLOSE, 0, 0, 0) == 0, "RADIO_CLOSE");

  check(driverProc(0, 0, DRV_DISABLE, 0, 0) == 1, "DRV_DISABLE");
  check(driverProc(0, 0, DRV_FREE, 0, 0) == 1, "DRV_FREE");
  // The function pointers taken from the library are invalid from here on, so this has to follow
  // the last driver call.
  dlclose(lib);
  std::filesystem::remove_all(home);
  std::printf("%s\n", g_failures ? "FAILED" : "PASSED");
  return g_failures ? 1 : 0;
}
