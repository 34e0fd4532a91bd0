// SPDX-License-Identifier: GPL-3.0-or-later
// Gazer driven offscreen: against a stand-in Skybus for every display rule,
// and once against libskybus.so and libkestrel.so on the emulated card.
#include "driver_home.h"
#include "fake_skybus.h"

#include <corvan/gazer/gazer_dialog.h>
#include <corvan/platform/ui.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace corvan::testprogs::test {
namespace {

using gazer::GazerDialog;
using platform::findControl;

// The real driver starts at A/D 64 azimuth: 269 degrees with the default calibration.
const auto* g_home = ::testing::AddGlobalTestEnvironment(
    new DriverHome("[ZIZ Setup]\nCard=Emulated\n[Emulated Card]\nAzimStart=64\nElevStart=0\n"));

QString textOf(const QWidget* d, int id) { return findControl<QLabel>(d, id)->text(); }
// WindowText is the palette role a QLabel draws its text in.
QColor colourOf(const QWidget* d, int id) {
  return findControl<QLabel>(d, id)->palette().color(QPalette::WindowText);
}

class TestprogsGazer : public ::testing::Test {
 protected:
  // The application must exist before a test builds its first widget. g_bus outlives each test, so
  // it is reset here to keep one test's answers and call log from leaking into the next.
  void SetUp() override {
    app();
    g_bus = FakeBus{};
  }
};

TEST_F(TestprogsGazer, OpensBothDevicesToWatchAndRefreshesEverySecond) {
  GazerDialog d(fakeCalls());
  EXPECT_EQ(d.windowTitle(), "Satellite Monitor");
  ASSERT_GE(g_bus.calls.size(), 2u);
  EXPECT_EQ(g_bus.calls[0], "RotorOpen 0");
  EXPECT_EQ(g_bus.calls[1], "RadioOpen 0");
  // The constructor itself refreshes, so the fields are filled before the timer's first tick.
  EXPECT_EQ(g_bus.calls[2], "RotorGetPosition 7");  // refreshed once at once
  EXPECT_EQ(d.timer()->interval(), 1000);
  EXPECT_TRUE(d.timer()->isActive());
  EXPECT_EQ(d.palette().color(QPalette::Window), QColor(192, 192, 192));
  // Emptying the log leaves only the calls made by closing to compare below.
  g_bus.calls.clear();
  d.close();
  // Each close must carry its own device's handle, 7 for the rotor and 9 for the radio, with the
  // rotor going first.
  EXPECT_EQ(g_bus.calls, (std::vector<std::string>{"RotorClose 7", "RadioClose 9"}));
  EXPECT_FALSE(d.timer()->isActive());
  d.close();  // closing again closes nothing twice
  EXPECT_EQ(g_bus.calls.size(), 2u);
}

TEST_F(TestprogsGazer, RefreshShowsPositionsStallsFrequenciesAndModes) {
  const QColor red(255, 0, 0), black(0, 0, 0);
  // Mind the order when adding a row: the inputs give azimuth before elevation and rx before tx,
  // but the expected angle and stall texts give elevation first. In the status, 0x1000 marks a
  // stalled elevation, 0x2000 a stalled azimuth and 0x3000 both. A mode must match as a whole
  // value: 1 is FM, yet 0x1001 is expected to show nothing.
  struct Case {
    const char* what;
    std::uint16_t status, az, el, freqResult;
    std::uint32_t rx, tx;
    std::uint16_t modeResult;
    std::uint32_t rxMode, txMode;
    const char *elevText, *azimText, *elevStall, *azimStall, *rxText, *txText, *rxModeText, *txModeText;
  } cases[] = {
      {"both stalled", 0x3000, 90, 45, 0, 435100000, 145800000, 0, 1, 2,
       "45°", "90°", "Stalled", "Stalled", "435.100.000", "145.800.000", "FM", "USB"},
      {"elevation stalled", 0x1000, 359, 0, 0, 0, 1000, 0, 4, 8,
       "0°", "359°", "Stalled", "", "0", "1.000", "LSB", "CW"},
      {"azimuth stalled", 0x2000, 0, 180, 0, 999, 4294967295u, 0, 0x1001, 0,
       "180°", "0°", "", "Stalled", "999", "4.294.967.295", "", ""},
      {"no radio values", 0, 12, 3, SKYBUS_NOT_AVAILABLE, 1, 1, SKYBUS_NOT_AVAILABLE, 1, 1,
       "3°", "12°", "", "", "", "", "", ""},
  };
  GazerDialog d(fakeCalls());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The general result stays 0 from SetUp, so these fields alone decide what each call returns.
    g_bus.status = c.status, g_bus.az = c.az, g_bus.el = c.el;
    g_bus.freqResult = c.freqResult, g_bus.rx = c.rx, g_bus.tx = c.tx;
    g_bus.modeResult = c.modeResult, g_bus.rxMode = c.rxMode, g_bus.txMode = c.txMode;
    d.refresh();
    EXPECT_EQ(textOf(&d, 1001), QString::fromUtf8(c.elevText));
    EXPECT_EQ(textOf(&d, 1002), QString::fromUtf8(c.azimText));
    EXPECT_EQ(textOf(&d, 1005), c.elevStall);
    EXPECT_EQ(textOf(&d, 1006), c.azimStall);
    // This looks at the first character of the expected text: "Stalled" calls for red, while an
    // empty string starts with its terminator and calls for black. A label must therefore lose its
    // red once the stall is over.
    EXPECT_EQ(colourOf(&d, 1005), *c.elevStall ? red : black);
    EXPECT_EQ(colourOf(&d, 1006), *c.azimStall ? red : black);
    // The control ids run transmit first: 1003 and 1007 show tx, 1004 and 1008 show rx.
    EXPECT_EQ(textOf(&d, 1003), c.txText);
    EXPECT_EQ(textOf(&d, 1004), c.rxText);
    EXPECT_EQ(textOf(&d, 1007), c.txModeText);
    EXPECT_EQ(textOf(&d, 1008), c.rxModeText);
  }
}

TEST_F(TestprogsGazer, NoDriverOrADevicesErrorShowsEmptyFieldsAndSaysWhy) {
  // The note has one line per failing device, the rotor's first. SKYBUS_NOT_AVAILABLE empties a
  // radio field without adding a line, as the second row shows. A refusal carries the daemon's
  // error number in its low bits, so SKYBUS_DEVICE_REFUSED | 11 reads as "error -11".
  struct Case {
    const char* what;
    std::uint16_t rotor, freq, mode;
    const char* note;
  } cases[] = {
      {"no driver at all", SKYBUS_NO_DRIVER, SKYBUS_BAD_HANDLE, SKYBUS_BAD_HANDLE,
       "Rotor: No driver\nRadio: No driver"},
      {"rotor daemon down", SKYBUS_DEVICE_DOWN, SKYBUS_NOT_AVAILABLE, SKYBUS_NOT_AVAILABLE,
       "Rotor: no answer from its controller"},
      {"radio refused", 0x2000, SKYBUS_DEVICE_REFUSED | 11, 0, "Radio: its controller refused (error -11)"},
      {"all well", 0, 0, 0, ""},
  };
  GazerDialog d(fakeCalls());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_bus.status = c.rotor, g_bus.az = 90, g_bus.el = 10;
    g_bus.freqResult = c.freq, g_bus.rx = 145800000, g_bus.tx = 435100000;
    g_bus.modeResult = c.mode, g_bus.rxMode = 1, g_bus.txMode = 1;
    d.refresh();
    const bool rotorShown = c.rotor == 0 || c.rotor == 0x2000;
    EXPECT_EQ(textOf(&d, 1002), rotorShown ? QString::fromUtf8("90°") : QString());
    EXPECT_EQ(textOf(&d, 1001), rotorShown ? QString::fromUtf8("10°") : QString());
    // Frequency and mode are judged separately: in the refused row the frequency is empty while
    // the mode still reads "FM".
    EXPECT_EQ(textOf(&d, 1004), c.freq == 0 ? "145.800.000" : "");
    EXPECT_EQ(textOf(&d, 1008), c.mode == 0 ? "FM" : "");
    EXPECT_EQ(textOf(&d, 1009), c.note);
    // Unlike the stall labels, the note keeps its red even when it is empty.
    EXPECT_EQ(colourOf(&d, 1009), QColor(255, 0, 0));
  }
}

TEST_F(TestprogsGazer, AnEmulatedDriverSaysSoInTheTitle) {
  GazerDialog d(fakeCalls());
  EXPECT_EQ(d.windowTitle(), "Satellite Monitor");
  // The dialog was built while this was false, so the new title can only appear if refresh() asks
  // the driver again.
  g_bus.emulated = true;
  d.refresh();
  EXPECT_EQ(d.windowTitle(), "Satellite Monitor (Emulated)");
}

TEST_F(TestprogsGazer, FrequencyGroups) {
  // The values sit at the edges of the grouping: zero still prints a digit, 100 gets no separator,
  // 1000 is the first to get one, and 4294967295 is the largest a 32-bit frequency can hold.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {100, "100"}, {1000, "1.000"}, {145800000, "145.800.000"},
      {1269500000, "1.269.500.000"}, {4294967295u, "4.294.967.295"}};
  for (const auto& [hz, text] : cases) EXPECT_EQ(gazer::groupedFrequency(hz), text) << hz;
}

TEST_F(TestprogsGazer, WatchesTheEmulatedCardThroughSkybus) {
  // No calls are passed in, so g_bus plays no part here. GoogleTest runs the environment's SetUp
  // before the first test, so CORVAN_HOME already points at the scratch folder when the driver is
  // loaded.
  GazerDialog d;
  d.show();
  // The rotor loop reads the converter at its first 1 s tick.
  QTest::qWait(1300);
  // An explicit refresh picks up the converter reading now. The dialog's own one-second timer may
  // have fired just before the rotor loop's first tick and would then still show older values.
  d.refresh();
  EXPECT_EQ(d.windowTitle(), "Satellite Monitor (Emulated)");
  EXPECT_EQ(textOf(&d, 1009), "");
  EXPECT_EQ(textOf(&d, 1002), QString::fromUtf8("269°"));
  EXPECT_EQ(textOf(&d, 1001), QString::fromUtf8("0°"));
  EXPECT_EQ(textOf(&d, 1005), "");
  // Nobody has opened a radio: nothing to show.
  EXPECT_EQ(textOf(&d, 1003), "");
  EXPECT_EQ(textOf(&d, 1008), "");
  d.close();
}

}  // namespace
}  // namespace corvan::testprogs::test
