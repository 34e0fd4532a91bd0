// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog 4000, the calibration wizard, and dialog 5000 behind Ctrl+Cancel.
#include "dialog_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvan::kestrel::test {
namespace {

using dialogs::CalibrationDialog;
using platform::findControl;

// Drives the calibration wizard by control id against a fake target whose m_raw stands for the A/D
// converter. Each test sets m_raw, clicks, and then looks at the wizard's step number, its result,
// the Calibration it was given and the keys in the scratch ini. A finished run changes both the
// Calibration and the ini; a cancelled or refused one changes neither. Dialog 5000, reached by
// Ctrl+Cancel, writes on its own OK, whatever the wizard returns. Modal dialogs are answered by
// callbacks that must be registered before the click that opens them.
class DriverDialogsCalibration : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The fake's m_raw is an optional that starts out empty, so it needs a value before a wizard
    // can read the converter.
    m_target.m_raw = AxisPair{0, 0};
  }
  // Visible state of the wizard: question buttons or the value field.
  static bool asking(QWidget* d) { return !findControl<QWidget>(d, 4005)->isHidden(); }
  // The tests do not show the wizard themselves, and isVisible() is false for children of a window
  // that is not shown. isHidden() still tells whether the control itself was hidden.
  static bool wantsValue(QWidget* d) { return !findControl<QWidget>(d, 4002)->isHidden(); }
  static bool okShown(QWidget* d) { return !findControl<QWidget>(d, 1)->isHidden(); }
};

// One run of the wizard: the side chosen per axis, the values typed, the
// raw A/D values at each OK, and the calibration it ends with.
struct WizardRun {
  const char* name;
  int azimButton;  // 4005 Left / 4006 Right
  int azimDegrees;
  int elevButton;  // 4005 Down / 4006 Up
  int elevFirst, elevSecond;
  Calibration expected;
};

// Builds the expected result from degree and A/D pairs, one pair per end. Dead bands and park
// values stay at their defaults, which the wizard is expected to leave alone.
Calibration cal(int degLf, int decLf, int degRt, int decRt, int degDn, int decDn, int degUp, int decUp) {
  Calibration c;
  c.azimDegLf = degLf, c.azimDecLf = decLf, c.azimDegRt = degRt, c.azimDecRt = decRt;
  c.elevDegDn = degDn, c.elevDecDn = decDn, c.elevDegUp = degUp, c.elevDecUp = decUp;
  return c;
}

TEST_F(DriverDialogsCalibration, WizardRecordsBothEndsOfEachAxis) {
  // Raw values at the OKs, in order: azimuth end, after the 360° turn,
  // first elevation end, second elevation end.
  const AxisPair raws[] = {{252, 9}, {3, 9}, {9, 254}, {9, 2}};
  // The user gives the degrees of one azimuth end; the other end, a full turn away, is derived.
  // Right at 180 with A/D 252 gives left at 181 with A/D 3; left at 0 gives right at 359; right at
  // 359 gives 360, which wraps to 0. Both elevation ends are typed: the first goes with A/D 254
  // and the second with 2, so starting with Down puts 254 at the lower end.
  const WizardRun runs[] = {
      {"right then up", 4006, 180, 4006, 90, 0, cal(181, 3, 180, 252, 0, 2, 90, 254)},
      {"left then down", 4005, 0, 4005, -5, 85, cal(0, 252, 359, 3, -5, 254, 85, 2)},
      {"right at 359 wraps", 4006, 359, 4005, 0, 90, cal(0, 3, 359, 252, 0, 254, 90, 2)},
  };
  for (const WizardRun& r : runs) {
    SCOPED_TRACE(r.name);
    writeIni("");
    Calibration c;  // defaults
    CalibrationDialog d(m_target, c, ini());
    EXPECT_EQ(d.windowTitle(), "Rotor Calibration");
    EXPECT_EQ(d.step(), 10000);
    EXPECT_TRUE(asking(&d));
    EXPECT_FALSE(okShown(&d));
    EXPECT_EQ(findControl<QPushButton>(&d, 4005)->text(), "Left");
    click(&d, r.azimButton);
    // The side chosen picks the branch: 10001 and 10002 for right, 10011 and 10012 for left. Both
    // meet again at 10003, where elevation splits the same way into 10004 and 10005 or 10014 and
    // 10015.
    EXPECT_EQ(d.step(), r.azimButton == 4006 ? 10001 : 10011);
    EXPECT_TRUE(wantsValue(&d));
    EXPECT_EQ(findControl<QLineEdit>(&d, 4002)->text(), "180");  // prefilled from the defaults
    type(&d, 4002, QString::number(r.azimDegrees));
    // The converter value has to be in place before OK is clicked, because that click records the
    // sample for the current step.
    m_target.m_raw = raws[0];
    click(&d, 1);
    EXPECT_EQ(d.step(), r.azimButton == 4006 ? 10002 : 10012);
    // No degrees are asked for after the turn, since they follow from the first end. This OK just
    // takes the second A/D value.
    EXPECT_FALSE(wantsValue(&d));
    EXPECT_TRUE(okShown(&d));
    m_target.m_raw = raws[1];
    click(&d, 1);
    EXPECT_EQ(d.step(), 10003);
    EXPECT_EQ(findControl<QPushButton>(&d, 4005)->text(), "Down");
    EXPECT_EQ(findControl<QPushButton>(&d, 4006)->text(), "Up");
    EXPECT_TRUE(asking(&d));
    click(&d, r.elevButton);
    EXPECT_EQ(d.step(), r.elevButton == 4006 ? 10004 : 10014);
    type(&d, 4002, QString::number(r.elevFirst));
    m_target.m_raw = raws[2];
    click(&d, 1);
    EXPECT_EQ(d.step(), r.elevButton == 4006 ? 10005 : 10015);
    type(&d, 4002, QString::number(r.elevSecond));
    m_target.m_raw = raws[3];
    click(&d, 1);
    EXPECT_EQ(d.result(), dialogs::kCalibrationDone);
    EXPECT_EQ(c, r.expected);
    EXPECT_EQ(key("ZIZ Setup", "AzimDegLf"), std::to_string(r.expected.azimDegLf));
    EXPECT_EQ(key("ZIZ Setup", "AzimDecRt"), std::to_string(r.expected.azimDecRt));
    EXPECT_EQ(key("ZIZ Setup", "ElevDegDn"), std::to_string(r.expected.elevDegDn));
    EXPECT_EQ(key("ZIZ Setup", "ElevDecUp"), std::to_string(r.expected.elevDecUp));
    // The wizard never asks for these two. The ini was empty, so finding them shows that the whole
    // calibration is written, untouched defaults included.
    EXPECT_EQ(key("ZIZ Setup", "ParkAzim"), "270");
    EXPECT_EQ(key("ZIZ Setup", "AzimDeadBandDec"), "3");
  }
  EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(DriverDialogsCalibration, AnAxisSpanningOnlyAFewStepsIsNotSaved) {
  const struct {
    const char* name;
    AxisPair raws[4];  // at the four OKs, as above
    const char* says;
    // Text that must not appear in the message, or null to skip that check. In the second case
    // azimuth spans 252 - 3 = 249 steps and must not be blamed, while elevation spans 14 - 9 = 5.
    const char* notSaid;
  } cases[] = {
      {"the rotor never moved", {{128, 0}, {128, 0}, {128, 0}, {128, 0}},
       "The azimuth spans only 0 A/D steps", nullptr},
      {"elevation barely moved", {{252, 9}, {3, 9}, {9, 14}, {9, 9}}, "The elevation spans only 5 A/D steps",
       "azimuth"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeIni("");
    Calibration cal;
    const Calibration before = cal;
    CalibrationDialog d(m_target, cal, ini());
    click(&d, 4006);
    type(&d, 4002, "180");
    m_target.m_raw = c.raws[0];
    click(&d, 1);
    m_target.m_raw = c.raws[1];
    click(&d, 1);
    click(&d, 4006);
    type(&d, 4002, "90");
    m_target.m_raw = c.raws[2];
    click(&d, 1);
    type(&d, 4002, "0");
    m_target.m_raw = c.raws[3];
    click(&d, 1);
    EXPECT_EQ(d.result(), dialogs::kCalibrationCancelled);
    EXPECT_EQ(cal, before);
    EXPECT_EQ(key("ZIZ Setup", "AzimDecRt"), "<missing>");
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    const std::string text = m_boxes.shown()[0].text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_NE(text.find("was not saved"), std::string::npos) << text;
    if (c.notSaid) EXPECT_EQ(text.find(c.notSaid), std::string::npos) << text;
    // The message box host is shared by both cases, and the count of one box above holds only if
    // it starts empty.
    m_boxes.clear();
  }
}

TEST_F(DriverDialogsCalibration, RawValuesAreShownAndRefreshed) {
  m_target.m_raw = AxisPair{17, 200};
  Calibration c;
  CalibrationDialog d(m_target, c, ini());
  EXPECT_EQ(findControl<QLabel>(&d, 1004)->text(), "17");
  EXPECT_EQ(findControl<QLabel>(&d, 1005)->text(), "200");
  m_target.m_raw = AxisPair{18, 199};
  // qWait() runs the event loop, which lets the dialog's own refresh happen. The wait must stay
  // longer than the refresh period.
  QTest::qWait(400);
  EXPECT_EQ(findControl<QLabel>(&d, 1004)->text(), "18");
  EXPECT_FALSE(findControl<QLabel>(&d, 4001)->text().isEmpty());
}

TEST_F(DriverDialogsCalibration, CancelHalfwayKeepsTheOldCalibration) {
  for (bool escape : {false, true}) {
    writeIni("");
    Calibration c;
    const Calibration before = c;
    CalibrationDialog d(m_target, c, ini());
    click(&d, 4006);
    type(&d, 4002, "90");
    // One azimuth sample is accepted before the cancel, so the test covers a wizard that already
    // holds partial data and must not let it reach c or the ini.
    m_target.m_raw = AxisPair{250, 0};
    click(&d, 1);
    if (escape)
      QTest::keyClick(&d, Qt::Key_Escape);
    else
      click(&d, 2);
    EXPECT_EQ(d.result(), dialogs::kCalibrationCancelled) << escape;
    EXPECT_EQ(c, before);
    EXPECT_EQ(key("ZIZ Setup", "AzimDegRt"), "<missing>");
  }
}

TEST_F(DriverDialogsCalibration, CtrlCancelOpensTheAdvancedDialogWhoseOkWrites) {
  struct Case {
    int advancedButton;
    bool written;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& k : cases) {
    writeIni("");
    Calibration c;
    CalibrationDialog d(m_target, c, ini());
    bool seen = false;
    // The callback must be registered first: the click below does not return until dialog 5000 is
    // closed, and the callback is what closes it.
    onModal(5000, [&](QWidget* adv) {
      seen = true;
      EXPECT_EQ(adv->windowTitle(), "Advanced Rotor Calibration");
      EXPECT_EQ(findControl<QLineEdit>(adv, 5002)->text(), "180");  // AzimDegLf
      EXPECT_EQ(findControl<QLineEdit>(adv, 5003)->text(), "255");  // AzimDecRt
      // Controls 5001 to 5008 take the A/D value first and then the degrees, for left, right, down
      // and up. So 10 and -170 are the left end, and 250 and 92 the upper end.
      const char* values[8] = {"10", "-170", "245", "170", "4", "-2", "250", "92"};
      for (int i = 0; i < 8; ++i) type(adv, 5001 + i, values[i]);
      click(adv, k.advancedButton);
    });
    QTest::mouseClick(findControl<QPushButton>(&d, 2), Qt::LeftButton, Qt::ControlModifier);
    // Without this flag the checks inside the callback would be skipped unnoticed if dialog 5000
    // never opened.
    EXPECT_TRUE(seen);
    // The wizard reports a cancel even when the advanced dialog's OK has changed and saved the
    // calibration, so this result alone does not mean that nothing changed.
    EXPECT_EQ(d.result(), dialogs::kCalibrationCancelled);
    if (k.written) {
      EXPECT_EQ(c, cal(-170, 10, 170, 245, -2, 4, 92, 250));
      EXPECT_EQ(key("ZIZ Setup", "AzimDegLf"), "-170");
      EXPECT_EQ(key("ZIZ Setup", "ElevDegUp"), "92");
      EXPECT_EQ(key("ZIZ Setup", "ParkTime"), "30");
    } else {
      EXPECT_EQ(c, Calibration{});
      EXPECT_EQ(key("ZIZ Setup", "AzimDegLf"), "<missing>");
    }
  }
  // A plain Cancel does not open it.
  Calibration c;
  CalibrationDialog d(m_target, c, ini());
  QTest::mouseClick(findControl<QPushButton>(&d, 2), Qt::LeftButton);
  EXPECT_EQ(d.result(), dialogs::kCalibrationCancelled);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DriverDialogsCalibration, SetupDialogPassesTheCalibrationOn) {
  writeIni("");
  dialogs::SetupDialog setup(m_target);
  onModal(4000, [&](QWidget* d) {
    // Registered from inside the first callback, so that it is waiting when Ctrl+Cancel opens
    // dialog 5000 on top of the wizard. Control 5004 holds AzimDegRt.
    onModal(5000, [](QWidget* adv) {
      type(adv, 5004, "175");
      click(adv, 1);
    });
    QTest::mouseClick(findControl<QPushButton>(d, 2), Qt::LeftButton, Qt::ControlModifier);
  });
  click(&setup, 1041);
  // Checked before the setup dialog is closed: the new calibration reaches the target without the
  // setup's OK, although the wizard itself ended as cancelled.
  EXPECT_EQ(m_target.m_config.calibration.azimDegRt, 175);
  click(&setup, 2);
}

}  // namespace
}  // namespace corvan::kestrel::test
