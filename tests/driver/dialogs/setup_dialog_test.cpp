// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog 1000 and its port (2000) and band (3000) sub-dialogs.
#include "dialog_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace corvan::kestrel::test {
namespace {

using dialogs::SetupDialog;
using platform::findControl;

// Runs the setup dialog and its port and band sub-dialogs over a fake target, then compares the
// target's Config with the keys in the scratch ini. The two do not change together. Radio type and
// band choices reach the Config at once but the ini only on the setup's OK, the port dialog's OK
// updates both immediately, and address and skew are taken from their fields on OK. Sub-dialogs
// are answered by callbacks registered before the click that opens them.
class DriverDialogsSetup : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The ini supplies the list of radio types; the current settings come from the target's
    // Config, as filled in on the next line. Type3 is left out on purpose, to get the "Error"
    // entry.
    writeIni("[Radios]\nNumberOfRadios=3\nType1=None\nType2=IC-821\n");
    m_target.m_config.slots[0] = {"IC-821", 1, 0x0102};
  }
};

TEST_F(DriverDialogsSetup, OpeningShowsTheSettingsAndTheRadioTypes) {
  m_target.m_config.base = 0x2F0;
  m_target.m_config.azimSkew = -7;
  m_target.m_degrees = AxisPair{123, 45};
  SetupDialog d(m_target);
  EXPECT_EQ(d.windowTitle(), "Ridoru Vida Zodezod Driver Setup");
  EXPECT_EQ(findControl<QLineEdit>(&d, 1001)->text(), "2F0");
  EXPECT_EQ(findControl<QLineEdit>(&d, 1002)->text(), "-7");
  EXPECT_EQ(findControl<QLabel>(&d, 1004)->text(), QString::fromUtf8("123°"));
  EXPECT_EQ(findControl<QLabel>(&d, 1005)->text(), QString::fromUtf8("45°"));
  auto* type1 = findControl<QComboBox>(&d, 1010);
  ASSERT_EQ(type1->count(), 3);
  EXPECT_EQ(type1->itemText(2), "Error");  // Type3 is missing
  EXPECT_EQ(type1->currentText(), "IC-821");
  EXPECT_EQ(findControl<QComboBox>(&d, 1011)->currentText(), "None");
  EXPECT_EQ(findControl<QComboBox>(&d, 1021)->itemText(1), "Port B");
  EXPECT_EQ(findControl<QComboBox>(&d, 1020)->currentIndex(), 1);
  // The 1 s refresh follows the rotor.
  m_target.m_degrees = AxisPair{200, 10};
  // Called directly, so the test does not have to wait for the timer.
  d.refreshPosition();
  EXPECT_EQ(findControl<QLabel>(&d, 1004)->text(), QString::fromUtf8("200°"));
}

TEST_F(DriverDialogsSetup, OkWritesTheSetupAndAsksForARestart) {
  struct Case {
    QString address;
    const char* written;
  } cases[] = {{"2f8", "02F8"}, {"", "03E0"}, {"3E0x", "03E0"}, {"103fc", "03FC"}};
  // The address is parsed as hex and stored as four upper-case digits. An empty field gives the
  // default 03E0, not the 02F8 saved by the case before. Parsing of "3E0x" stops at the x, and
  // "103fc" keeps its low 16 bits, 0x03FC.
  for (const Case& c : cases) {
    SetupDialog d(m_target);
    type(&d, 1001, c.address);
    type(&d, 1002, "-12");
    type(&d, 1003, "x5");  // not a number: 0, as the dialog reads integers
    auto* port2 = findControl<QComboBox>(&d, 1021);
    port2->setCurrentIndex(1);
    // Qt emits activated() when the user picks an item, not on setCurrentIndex(), so the test has
    // to emit it for the dialog to notice the choice.
    Q_EMIT port2->activated(1);
    click(&d, 1);
    EXPECT_EQ(d.setupResult(), DRVCNF_RESTART);
    EXPECT_EQ(key("ZIZ Setup", "Port"), c.written) << c.address.toStdString();
    EXPECT_EQ(key("ZIZ Setup", "AzimSkew"), "-12");
    EXPECT_EQ(key("ZIZ Setup", "ElevSkew"), "0");
  }
  EXPECT_EQ(key("ZIZ Setup", "Radio1"), "IC-821");
  EXPECT_EQ(key("ZIZ Setup", "Radio1Port"), "1");
  EXPECT_EQ(key("ZIZ Setup", "Radio1Bands"), "0102");
  // Slot 2 is "None": its port choice is not written, nor any mask.
  EXPECT_EQ(key("ZIZ Setup", "Radio2"), "None");
  EXPECT_EQ(key("ZIZ Setup", "Radio2Port"), "0");
  EXPECT_EQ(key("ZIZ Setup", "Radio2Bands"), "0000");
  // The setup's OK writes the port sections too, here with the default baud rate, although the
  // port dialog was never opened.
  EXPECT_EQ(key("Port A", "Baud"), "4800");
  EXPECT_EQ(m_target.m_config.azimSkew, -12);
}

TEST_F(DriverDialogsSetup, AnAddressOutsideTheCardsRangeIsRefused) {
  // Below 0x200 lie the machine's own devices (0x70 is the clock chip).
  const std::string before = key("ZIZ Setup", "Port");
  // 70 and 1FC lie below the range and 400 above it. 3E2 lies inside but is no multiple of four,
  // unlike the accepted 2F8, 3E0 and 3FC. 12345 is cut to 0x2345 and is still too high.
  for (const char* address : {"70", "1FC", "3E2", "400", "12345"}) {
    SetupDialog d(m_target);
    type(&d, 1001, address);
    click(&d, 1);
    // A refused OK leaves the result at cancel, shows one warning and writes nothing.
    EXPECT_EQ(d.setupResult(), DRVCNF_CANCEL) << address;
    ASSERT_EQ(m_boxes.shown().size(), 1u) << address;
    EXPECT_EQ(m_boxes.shown()[0].caption, "WARNING");
    EXPECT_NE(m_boxes.shown()[0].text.find("200 to 3FC"), std::string::npos) << m_boxes.shown()[0].text;
    m_boxes.clear();
    EXPECT_EQ(key("ZIZ Setup", "Port"), before) << address;
  }
}

TEST_F(DriverDialogsSetup, CancelWritesNothingButKeepsChoicesMade) {
  SetupDialog d(m_target);
  auto* type2 = findControl<QComboBox>(&d, 1011);
  type2->setCurrentIndex(1);
  Q_EMIT type2->activated(1);
  type(&d, 1001, "100");
  click(&d, 2);
  EXPECT_EQ(d.setupResult(), DRVCNF_CANCEL);
  EXPECT_EQ(key("ZIZ Setup", "Port"), "<missing>");
  // The radio type was passed to the target when it was picked, so Cancel does not take it back.
  // The typed address would be read on OK, so the base keeps its default.
  EXPECT_EQ(m_target.m_config.slots[1].name, "IC-821");
  EXPECT_EQ(m_target.m_config.base, kDefaultBase);
}

TEST_F(DriverDialogsSetup, BandBoxesEditAWorkingCopyOfTheMask) {
  // The high byte of the mask holds transmit and the low byte receive, one bit per band. Starting
  // at 0x0102, box 3004 adds 0x0800, 3008 adds 0x0008 and 3005 adds 0x0001, which makes 0x090B.
  // Unticking 3001 removes 0x0100 and leaves 0x0002.
  struct Case {
    std::vector<int> clicks;
    int button;
    std::uint16_t mask;
  } cases[] = {
      {{3001}, 2, 0x0102},                // unticked, then Cancel: unchanged
      {{3001}, 1, 0x0002},                // unticked, OK
      {{3004, 3008, 3005}, 1, 0x090B},    // 2400 both ways and 144 receive added
      {{3002, 3002}, 1, 0x0102},          // two clicks undo each other
  };
  for (const Case& c : cases) {
    // The target outlives the dialogs, and an earlier case may have changed its mask, so each case
    // starts again from the same value.
    m_target.m_config.slots[0].bands = 0x0102;
    SetupDialog d(m_target);
    onModal(3000, [&](QWidget* bands) {
      EXPECT_EQ(bands->windowTitle(), "IC-821");
      EXPECT_TRUE(findControl<QCheckBox>(bands, 3001)->isChecked());  // transmit 144
      EXPECT_TRUE(findControl<QCheckBox>(bands, 3006)->isChecked());  // receive 430
      EXPECT_FALSE(findControl<QCheckBox>(bands, 3005)->isChecked());
      for (int id : c.clicks) click(bands, id);
      click(bands, c.button);
    });
    click(&d, 1030);
    // Checked before the setup's own OK: closing the band dialog already settles the mask in the
    // Config, and the click below brings it into the ini.
    EXPECT_EQ(m_target.m_config.slots[0].bands, c.mask);
    click(&d, 1);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", c.mask);
    EXPECT_EQ(key("ZIZ Setup", "Radio1Bands"), hex);
  }
}

TEST_F(DriverDialogsSetup, PortSetupWritesBothChannelsOnOk) {
  m_target.m_config.ports[1].baud = 19200;  // not offered: no button checked, value kept
  SetupDialog d(m_target);
  onModal(2000, [&](QWidget* ports) {
    EXPECT_EQ(ports->windowTitle(), "Tuner Port Setup");
    // Ids 20xx belong to channel A and 21xx to channel B, with the same last two digits for the
    // same setting.
    EXPECT_TRUE(findControl<QRadioButton>(ports, 2014)->isChecked());   // A: 4800
    EXPECT_TRUE(findControl<QRadioButton>(ports, 2022)->isChecked());   // A: 2 stop bits
    for (int id = 2111; id <= 2115; ++id)
      EXPECT_FALSE(findControl<QRadioButton>(ports, id)->isChecked()) << id;
    EXPECT_EQ(findControl<QRadioButton>(ports, 2021)->text(), "1.5");
    click(ports, 2021);  // A: 1.5 stop bits
    click(ports, 2012);  // A: 1200 baud
    click(ports, 2132);  // B: even parity
    click(ports, 2140);  // B: 5 data bits
    click(ports, 1);
  });
  click(&d, 1040);
  // The stop code is not the number of stop bits: 1.5 is stored as 2, and the default code 3 shows
  // as 2 stop bits. These keys are present while the setup dialog is still open, so its later
  // Cancel does not undo them.
  EXPECT_EQ(key("Port A", "StopCode"), "2");
  EXPECT_EQ(key("Port A", "Baud"), "1200");
  // No baud button was checked for channel B, so OK writes back the 19200 it had.
  EXPECT_EQ(key("Port B", "Baud"), "19200");
  EXPECT_EQ(key("Port B", "Parity"), "3");
  EXPECT_EQ(key("Port B", "DataBits"), "5");
  EXPECT_EQ(m_target.m_config.ports[0].stopCode, 2);
  // Cancel in the port dialog leaves everything as it was.
  onModal(2000, [&](QWidget* ports) {
    click(ports, 2011);
    click(ports, 2);
  });
  click(&d, 1040);
  EXPECT_EQ(m_target.m_config.ports[0].baud, 1200);
  EXPECT_EQ(key("Port A", "Baud"), "1200");
  click(&d, 2);
}

}  // namespace
}  // namespace corvan::kestrel::test
