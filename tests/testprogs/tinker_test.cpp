// SPDX-License-Identifier: GPL-3.0-or-later
// Tinker driven offscreen by control id: against a stand-in Skybus for the
// reporting rules, and against libskybus.so and libkestrel.so on the
// emulated card for the whole panel.
#include "driver_home.h"
#include "fake_skybus.h"

#include <corvan/kestrel/kestrel_test.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>
#include <corvan/tinker/tinker_dialog.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace corvan::testprogs::test {
namespace {

using platform::findControl;
using tinker::TinkerDialog;

// Drives the Tinker dialog by control id and checks its fields, message boxes and handles. Tests
// that pass fakeCalls() steer the results through the shared g_bus and read the calls it recorded;
// those with a default-built dialog go through Skybus to the emulated card described by this
// set-up text. Message boxes land in a scripted host, and boxes() hands them over and empties it,
// so each check covers what happened since the last one. Registration happens during static
// initialisation, before the tests run, and GoogleTest owns the environment.
const auto* g_home = ::testing::AddGlobalTestEnvironment(new DriverHome(
    "[ZIZ Setup]\nCard=Emulated\nRadio1=Rig\nRadio1Bands=0102\n"
    "[Emulated Card]\nAzimSpeed=40\nElevSpeed=40\n"
    "[Rig]\nFrequency=TEXT11\nFreqRX=R\nFreqTX=T\nModeRXUSB=u\nModeTXFM=f\n"));

class TestprogsTinker : public ::testing::Test {
 protected:
  // Qt needs its application object before any widget is built, so app() comes first. g_bus
  // outlives each test and is reset here, or one test's failure code would leak into the next.
  void SetUp() override {
    app();
    g_bus = FakeBus{};
    platform::setMessageBoxHost(&m_boxes);
  }
  // The host is a member of the fixture and dies with it, so the pointer to it is withdrawn first.
  void TearDown() override { platform::setMessageBoxHost(nullptr); }
  static void click(QWidget* d, int id) { findControl<QAbstractButton>(d, id)->click(); }
  static QLineEdit* edit(QWidget* d, int id) { return findControl<QLineEdit>(d, id); }
  static bool checked(QWidget* d, int id) { return findControl<QAbstractButton>(d, id)->isChecked(); }
  // Copies before clearing, since the clear would take the entries with it.
  std::vector<std::pair<std::string, std::string>> boxes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& b : m_boxes.shown()) out.emplace_back(b.caption, b.text);
    m_boxes.clear();
    return out;
  }
  platform::ScriptedMessageBoxHost m_boxes;
};

using Boxes = std::vector<std::pair<std::string, std::string>>;

TEST_F(TestprogsTinker, EveryNonZeroResultIsReportedUnderTheCallsName) {
  TinkerDialog d(fakeCalls());
  EXPECT_EQ(d.windowTitle(), "Rotor/Radio Control");
  const std::pair<int, const char*> buttons[] = {
      {1104, "RotorOpen"},        {1105, "RotorSetPosition"},  {1106, "RotorGetPosition"},
      {1107, "RotorClose"},       {1108, "RadioOpen"},         {1109, "RadioSetFrequency"},
      {1110, "RadioGetFrequency"}, {1111, "RadioClose"},       {1000, "RadioSetMode"},
      {1001, "RadioGetMode"}};
  // Any non-zero value will do; it is reported as lower-case hex padded to four digits, so 0x21
  // would read 0021.
  g_bus.result = 0x2abc;
  for (const auto& [id, name] : buttons) {
    click(&d, id);
    EXPECT_EQ(boxes(), (Boxes{{name, "Returned 2abc"}})) << id;
    if (id == 1104 || id == 1108) {  // a failed open leaves no handle to hold
      EXPECT_EQ(id == 1104 ? d.rotorHandle() : d.radioHandle(), 0);
    }
  }
  EXPECT_EQ(m_boxes.shown().front().style & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
  g_bus.result = 0;
  // The mode calls come after RadioClose in the table and still raise no box: the result of the
  // call decides, not whether a handle is held.
  for (const auto& [id, name] : buttons) click(&d, id);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(TestprogsTinker, ASecondOpenWarnsInsteadOfOpening) {
  TinkerDialog d(fakeCalls());
  click(&d, 1104);
  click(&d, 1108);
  // Forgets the two opens that succeeded, so an empty list below proves the second pair never
  // reached the bus.
  g_bus.calls.clear();
  click(&d, 1104);
  click(&d, 1108);
  EXPECT_TRUE(g_bus.calls.empty());
  EXPECT_EQ(boxes(), (Boxes{{"RotorOpen", "Rotor Already Opened"}, {"RadioOpen", "Radio Already Opened"}}));
  click(&d, 1107);  // closing forgets the handle, so the next open opens
  click(&d, 1104);
  // A successful open is followed at once by the emulation query on the handle just received, here
  // 7.
  EXPECT_EQ(g_bus.calls, (std::vector<std::string>{"RotorClose 7", "RotorOpen 2", "SkybusIsEmulated 7"}));
}

TEST_F(TestprogsTinker, WithoutADriverTheFieldsStayEmptyAndTheNoteSaysWhy) {
  TinkerDialog d(fakeCalls());
  // Old values are planted so that empty fields afterwards prove the failed read cleared them.
  edit(&d, 1100)->setText("90");
  edit(&d, 1102)->setText("145800000");
  g_bus.result = SKYBUS_BAD_HANDLE;
  click(&d, 1106);
  EXPECT_EQ(edit(&d, 1100)->text(), "");
  EXPECT_EQ(edit(&d, 1101)->text(), "");
  EXPECT_EQ(findControl<QLabel>(&d, 1140)->text(), "RotorGetPosition: No driver");
  g_bus.result = 0;
  // Fails the frequency call alone, while the general result is back at 0.
  g_bus.freqResult = SKYBUS_DEVICE_DOWN;
  click(&d, 1110);
  EXPECT_EQ(edit(&d, 1102)->text(), "");
  EXPECT_EQ(findControl<QLabel>(&d, 1140)->text(), "RadioGetFrequency: no answer from its controller");
  EXPECT_EQ(boxes(), (Boxes{{"RotorGetPosition", "Returned 0021"}, {"RadioGetFrequency", "Returned 01ff"}}));
  // A stall is no error: the position is shown.
  g_bus.status = 0x2000, g_bus.az = 12;
  // The call's result is still 0; the status arrives beside it and must not clear the field.
  click(&d, 1106);
  EXPECT_EQ(edit(&d, 1100)->text(), "12");
}

TEST_F(TestprogsTinker, SetupSaysWhatCameOfIt) {
  const struct {
    std::int32_t result;
    const char* says;  // nullptr: no box
  } cases[] = {{0, nullptr},
               {2, "take full effect when the driver next starts"},
               {SKYBUS_CONFIGURE_NO_DIALOG, "has no set-up dialog"},
               {SKYBUS_CONFIGURE_ELSEWHERE, "Close it and try again"},
               {SKYBUS_CONFIGURE_NO_DRIVER, "No driver"}};
  TinkerDialog d(fakeCalls());
  EXPECT_EQ(findControl<QAbstractButton>(&d, 1150)->text(), QString::fromUtf8("Setup…"));
  for (const auto& c : cases) {
    g_bus.configureResult = c.result;
    click(&d, 1150);
    const auto shown = boxes();
    if (!c.says) {
      EXPECT_TRUE(shown.empty()) << c.result;
      continue;
    }
    // Stops the test on a mismatch, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u) << c.result;
    EXPECT_EQ(shown[0].first, "Setup");
    EXPECT_NE(shown[0].second.find(c.says), std::string::npos) << shown[0].second;
  }
}

TEST_F(TestprogsTinker, ModesAreRememberedSentAndShown) {
  TinkerDialog d(fakeCalls());
  click(&d, 1108);
  click(&d, 1121);  // down CW
  click(&d, 1133);  // up LSB
  click(&d, 1000);
  // Handle 9, then down 8 for CW and up 4 for LSB.
  EXPECT_EQ(g_bus.calls.back(), "RadioSetMode 9 8 4");
  const struct {
    std::uint32_t rx, tx;
    int rxButton, txButton;  // 0: none checked
  } cases[] = {{1, 2, 1120, 1132}, {8, 1, 1121, 1130}, {0x1001, 0, 0, 0}};
  // Mode values are matched whole: 0x1001 contains the 1 that selects 1120, yet no button may be
  // checked. Testing all four buttons per side also catches an earlier choice left standing.
  for (const auto& c : cases) {
    g_bus.rxMode = c.rx, g_bus.txMode = c.tx;
    click(&d, 1001);
    for (int id = 1120; id <= 1123; ++id) EXPECT_EQ(checked(&d, id), id == c.rxButton) << id;
    for (int id = 1130; id <= 1133; ++id) EXPECT_EQ(checked(&d, id), id == c.txButton) << id;
  }
}

TEST_F(TestprogsTinker, FrequencyEditsAreReadAsTheDialogReadsThem) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"145800000", 145800000}, {"  435100000Hz", 435100000}, {"", 0}, {"abc", 0},
      {"4294967296", 0},  // wraps to 32 bits
      {"0000000000000000000000000000000000000012345", 1},  // only 39 characters are read
  };
  // Leading blanks are skipped, reading stops at the first non-digit, and no digits give 0. In the
  // long case the 1 is the 39th character, so 2345 is lost.
  for (const auto& [text, hz] : cases) EXPECT_EQ(tinker::readFrequency(text), hz) << text;
  // Padded to ten digits, the width of the largest 32-bit value.
  EXPECT_EQ(tinker::frequencyText(145800000), "0145800000");
  EXPECT_EQ(tinker::frequencyText(4294967295u), "4294967295");
}

TEST_F(TestprogsTinker, DrivesTheEmulatedCardThroughSkybus) {
  TinkerDialog d;
  EXPECT_EQ(d.windowTitle(), "Rotor/Radio Control");
  click(&d, 1104);
  EXPECT_NE(d.rotorHandle(), 0);
  EXPECT_EQ(d.windowTitle(), "Rotor/Radio Control (Emulated)");
  edit(&d, 1100)->setText("90");
  edit(&d, 1101)->setText("30");
  click(&d, 1105);
  // Wait until the tracking rotor has stopped on the commanded position.
  for (int i = 0; i < 60; ++i) {
    click(&d, 1106);
    if (edit(&d, 1100)->text() == "90" && edit(&d, 1101)->text() == "30") break;
    // A round that fails to refill the field cannot match an old 90. After 60 rounds of 250 ms,
    // about 15 seconds, it is left empty and the check below fails.
    edit(&d, 1100)->clear();
    QTest::qWait(250);
  }
  EXPECT_EQ(edit(&d, 1100)->text(), "90");
  EXPECT_EQ(edit(&d, 1101)->text(), "30");

  click(&d, 1108);
  EXPECT_NE(d.radioHandle(), 0);
  // RTLD_NOLOAD yields a handle only if the library is already loaded, so this reaches the very
  // instance Skybus is using, with its state. It still takes a reference, which the dlclose at the
  // end gives back.
  void* kestrel = ::dlopen(CORVAN_BIN_DIR "/libkestrel.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(kestrel, nullptr);
  auto channel = reinterpret_cast<int (*)(int, uint8_t*, int)>(::dlsym(kestrel, "KestrelTestChannelData"));
  edit(&d, 1102)->setText("145800000");
  edit(&d, 1103)->setText("435100000");
  click(&d, 1109);
  EXPECT_EQ(edit(&d, 1102)->text(), "0145800000");
  EXPECT_EQ(edit(&d, 1103)->text(), "0435100000");
  uint8_t bytes[64] = {};
  const int n = channel(0, bytes, sizeof bytes);
  // TEXT11 writes eleven digits per frequency: T carries the up field 1103 and R the down field
  // 1102. The guard on n keeps a negative count from becoming a huge length.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), n > 0 ? n : 0), "T00435100000R00145800000");
  edit(&d, 1102)->clear();
  click(&d, 1110);
  EXPECT_EQ(edit(&d, 1102)->text(), "0145800000");

  click(&d, 1122);  // down USB
  click(&d, 1130);  // up FM
  click(&d, 1000);
  click(&d, 1120);  // changes the remembered choice only
  click(&d, 1001);
  EXPECT_TRUE(checked(&d, 1122));
  EXPECT_TRUE(checked(&d, 1130));
  EXPECT_TRUE(boxes().empty());

  click(&d, 1111);
  click(&d, 1110);
  click(&d, 1107);
  click(&d, 1105);
  // Both closes succeed silently; the calls after them return 0x21, the bad-handle code.
  EXPECT_EQ(boxes(), (Boxes{{"RadioGetFrequency", "Returned 0021"}, {"RotorSetPosition", "Returned 0021"}}));
  EXPECT_EQ(d.radioHandle(), 0);
  ::dlclose(kestrel);
}

// Presses a button of the modal dialog named dialogName once it shows.
void answerModal(QObject* context, const char* dialogName, int button) {
  // Owned by the context, so a dialog that never appears leaves no timer behind.
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [timer, dialogName, button] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != dialogName) return;
    // Stopped before the click, whose handlers may run an event loop in which the timer could fire
    // again.
    timer->stop();
    timer->deleteLater();
    findControl<QAbstractButton>(w, button)->click();
  });
  timer->start(20);
}

TEST_F(TestprogsTinker, SetupOpensTheCardDriversDialogThroughSkybus) {
  TinkerDialog d;
  // Has to be armed before the click, which does not return until the modal dialog is closed.
  answerModal(&d, "id1000", 2);  // Cancel
  click(&d, 1150);
  EXPECT_TRUE(boxes().empty());
  answerModal(&d, "id1000", 1);  // OK: written, effective at the next start
  click(&d, 1150);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, "Setup");
  EXPECT_NE(std::getenv("CORVAN_HOME"), nullptr);
  const platform::Profile ini(std::filesystem::path(std::getenv("CORVAN_HOME")) / "kestrel.ini");
  // Port is absent from the set-up text above, so this value can only have been written later; a
  // missing key would give the empty default.
  EXPECT_EQ(ini.getString("ZIZ Setup", "Port", "", 15), "03E0");
}

}  // namespace
}  // namespace corvan::testprogs::test
