// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's dialogs offscreen, driven by control id: what each shows on
// opening, what OK and Cancel do to the running engine, and that none of
// them writes CORVAN.INI.
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cstdlib>

#include <corvan/platform/ui.h>
#include <corvan/shared/request_table.h>

#include "app/dialogs/engine_dialogs.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/session_dialogs.h"
#include "app/dialogs/setup_dialogs.h"
#include "broadcast/file_reception.h"
#include "broadcast/program_bus.h"
#include "broadcast/request_table.h"
#include "core/command_ids.h"
#include "engine_fixture.h"
#include "window_home.h"

namespace corvan::engine::dialogs {
namespace {

namespace st = shared::request_status;
using platform::findControl;

using test::ensureApp;

void click(QWidget* dialog, int id) {
  auto* b = findControl<QAbstractButton>(dialog, id);
  ASSERT_NE(b, nullptr) << id;
  b->click();
}
// setText cuts the text to the field's maxLength, as typing would, but doesn't run it past a
// validator. The tests can therefore hand a dialog values that it has to judge on OK.
void type(QWidget* dialog, int id, const QString& text) {
  auto* e = findControl<QLineEdit>(dialog, id);
  ASSERT_NE(e, nullptr) << id;
  e->setText(text);
}
// Edit fields are tried before labels. For an id with neither, the marker names the id, so a
// comparison fails with a readable text instead of a crash.
QString text(QWidget* dialog, int id) {
  if (auto* e = findControl<QLineEdit>(dialog, id)) return e->text();
  if (auto* l = findControl<QLabel>(dialog, id)) return l->text();
  return QStringLiteral("<no control %1>").arg(id);
}
// False stands both for a clear button and for an id that has no button.
bool isChecked(QWidget* dialog, int id) {
  auto* b = findControl<QAbstractButton>(dialog, id);
  return b && b->isChecked();
}

// The ground-station controller and the browser as the engine's bus sees them.
class FakeBus final : public ProgramBus {
 public:
  struct Sent {
    std::string windowClass;
    std::uint32_t msg;
    std::uint32_t wParam;
    std::int32_t lParam;
  };
  bool helmsman = false;
  bool browser = false;
  std::vector<Sent> sent;

  // Goes by the window class alone and ignores the title. Both programs are absent until a test
  // sets their flag.
  bool exists(std::string_view c, std::optional<std::string_view>) override {
    return (c == "Helmsman" && helmsman) || (c == "Cabinet" && browser);
  }
  // Records the message and answers 1 whether or not the program is flagged as present. An empty
  // list therefore shows that the dialog held back by itself.
  std::int32_t send(std::string_view c, std::optional<std::string_view>, std::uint32_t msg, std::uint32_t w,
                    std::int32_t l) override {
    sent.push_back({std::string(c), msg, w, l});
    return 1;
  }
  bool post(std::string_view, std::optional<std::string_view>, std::uint32_t, std::uint32_t, std::int32_t,
            std::span<const std::uint8_t>) override {
    return true;
  }
};

// An engine with the base configuration and the fake bus in place of other programs. The request
// table is not obtained here, so tests that set or read file statuses call obtainRequestTable
// first.
class DialogsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    ensureApp();
    makeEngine(test::baseIni());
    // Read after the engine is made, so that the comparison in TearDown covers only what happens
    // during the test. A test that rewrites the file itself must refresh this copy.
    iniBefore = test::ScratchDir::read(dir.ini());
    engine->broadcast.bus = &bus;
  }
  void TearDown() override {
    // No dialog writes CORVAN.INI.
    EXPECT_EQ(test::ScratchDir::read(dir.ini()), iniBefore);
  }
  // A fake port on the engine, as an open session has it.
  void attachPort() {
    // The record is shared: the engine owns the port and the test keeps the record, from which it
    // takes the bytes written.
    port = std::make_shared<test::PortRecord>();
    engine->serial.port = std::make_unique<test::FakePort>(port, timers);
  }
  // Returns the status code without its flag bits, or 0xFF when the table has no record of the
  // file.
  std::uint8_t status(std::uint32_t n) {
    const auto r = lookupRequest(*engine, n);
    return r ? static_cast<std::uint8_t>(r->status & st::kCodeMask) : 0xFF;
  }

  FakeBus bus;
  std::string iniBefore;
};

TEST_F(DialogsTest, GeneralSetupShowsAndTakesTheTimeouts) {
  EngineSettings& s = engine->settings;
  // 86400 seconds is one day and stands for "no timeout". It would be 1440 minutes, too long for
  // the three-character fields, so the dialog shows 0 for one and nothing for the other.
  s.autoSaveSeconds = 86400;
  s.inactivitySeconds = 86400;
  s.processThreshold = 1500;
  s.dlMine = false;
  {
    GeneralSetupDialog d(*engine);
    EXPECT_EQ(d.windowTitle(), "TAVO General Setup Options");
    EXPECT_EQ(text(&d, 104), "0");
    EXPECT_EQ(text(&d, 130), "");  // one day shows as nothing
    EXPECT_EQ(text(&d, 121), "1500");
    EXPECT_TRUE(isChecked(&d, 131));  // the inverse of "DL Mine"
    EXPECT_EQ(findControl<QLineEdit>(&d, 104)->maxLength(), 3);
    EXPECT_EQ(findControl<QLineEdit>(&d, 130)->maxLength(), 3);
    EXPECT_EQ(findControl<QLineEdit>(&d, 121)->maxLength(), 6);
    type(&d, 130, "15");
    type(&d, 104, "20");
    type(&d, 121, "40000");  // kept as the 16-bit value it reads as
    click(&d, 131);
    click(&d, 128);
    click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // The fields hold minutes and the settings seconds: 15 becomes 900 and 20 becomes 1200.
  EXPECT_EQ(s.inactivitySeconds, 900u);
  EXPECT_EQ(s.autoSaveSeconds, 1200u);
  // 40000 is past the 16-bit signed maximum of 32767 and wraps to 40000 - 65536 = -25536.
  EXPECT_EQ(s.processThreshold, static_cast<std::int16_t>(40000));
  EXPECT_TRUE(s.dlMine);
  EXPECT_TRUE(s.blockBbsFiles);
  {
    GeneralSetupDialog d(*engine);
    EXPECT_EQ(text(&d, 130), "15");
    EXPECT_EQ(text(&d, 104), "20");
    type(&d, 130, "0");
    type(&d, 104, "");  // empty: the old value stays
    click(&d, 1);
  }
  // A typed 0 turns the timeout off, which is stored as one day again; an emptied field is
  // different and leaves the setting alone.
  EXPECT_EQ(s.inactivitySeconds, 86400u);
  EXPECT_EQ(s.autoSaveSeconds, 1200u);
  {
    GeneralSetupDialog d(*engine);
    type(&d, 104, "1");
    click(&d, 133);
    click(&d, 2);
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  // The 1 typed before Cancel would have given 60 seconds, so 1200 shows that nothing was taken.
  EXPECT_EQ(s.autoSaveSeconds, 1200u);
  EXPECT_TRUE(s.runPostie);
}

TEST_F(DialogsTest, TncSettingsReplaceOutOfRangeValuesAndReachTheLinkAndTheTnc) {
  attachPort();
  {
    TncSettingsDialog d(*engine);
    EXPECT_EQ(d.windowTitle(), "TNC Settings");
    EXPECT_EQ(text(&d, 103), "3");
    EXPECT_EQ(text(&d, 104), "7");
    EXPECT_EQ(text(&d, 105), "4");
    EXPECT_EQ(text(&d, 108), "180");
    EXPECT_EQ(text(&d, 109), "30");
    EXPECT_EQ(text(&d, 110), "245");
    const std::pair<int, int> limits[] = {{103, 1}, {104, 2}, {105, 2}, {108, 4}, {109, 4}, {110, 3}};
    for (auto [id, n] : limits) EXPECT_EQ(findControl<QLineEdit>(&d, id)->maxLength(), n) << id;
    type(&d, 103, "5");
    type(&d, 104, "12");
    type(&d, 105, "90");
    type(&d, 108, "2600");
    type(&d, 109, "50");
    type(&d, 110, "300");
    click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  const CommsSettings& c = engine->settings.comms;
  // The field is in seconds and the setting in milliseconds. 90 is out of range and gives 6000,
  // not 90000; the transmit delay of 2600 likewise gives 330.
  EXPECT_EQ(c.retryTime, 6000);
  EXPECT_EQ(c.txDelay, 330);
  EXPECT_EQ(c.txTail, 50);
  // The frame length shown is two more than the chunk stored: 245 stands for 243. The 300 typed is
  // out of range and ends up as 243 again.
  EXPECT_EQ(c.ftlChunk, 243);
  EXPECT_EQ(c.maxFrame, 5);
  EXPECT_EQ(c.retries, 12);
  const LinkState& link = engine->requestState.link;
  EXPECT_EQ(link.maxFrame, 5);
  EXPECT_EQ(link.n2, 12);
  EXPECT_EQ(link.t1.periodMs, 6000u);
  // Two KISS frames between 0xC0 marks. Command 1 sets the transmit delay and command 4 the tail,
  // both in units of 10 ms, so 330 goes out as 33 and 50 as 5.
  EXPECT_EQ(port->take(), (test::Bytes{0xC0, 0x01, 33, 0xC0, 0xC0, 0x04, 5, 0xC0}));

  {
    TncSettingsDialog d(*engine);
    EXPECT_EQ(text(&d, 105), "6");
    EXPECT_EQ(text(&d, 110), "245");
    type(&d, 103, "9");  // the window of a modulo-8 link holds seven at most
    type(&d, 110, "128");
    click(&d, 1);
  }
  // 128 is in range, so the two bytes come off: 126.
  EXPECT_EQ(engine->settings.comms.ftlChunk, 126);
  EXPECT_EQ(engine->requestState.link.maxFrame, 7);
  // Neither delay was touched this time, yet OK sends both to the TNC again.
  EXPECT_EQ(port->take(), (test::Bytes{0xC0, 0x01, 33, 0xC0, 0xC0, 0x04, 5, 0xC0}));
  {
    TncSettingsDialog d(*engine);
    type(&d, 108, "100");
    click(&d, 2);
  }
  EXPECT_EQ(engine->settings.comms.txDelay, 330);
  // Cancel sends nothing to the TNC, not even the values already in force.
  EXPECT_TRUE(port->take().empty());
}

TEST_F(DialogsTest, TncSettingsRefuseAZeroRetryTimeAndKeepEmptiedFields) {
  attachPort();
  {
    TncSettingsDialog d(*engine);
    // Both fields are at fault. The message is about the retries although the retry time was typed
    // first, so the order of checking decides, not the order of entry.
    type(&d, 105, "0");
    type(&d, 104, "0");
    click(&d, 1);
    // Refused, with the reason of the first field at fault; nothing taken.
    EXPECT_EQ(engine->settings.comms.retries, 7);
    EXPECT_EQ(engine->settings.comms.retryTime, 4000);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], std::make_pair(std::string("TNC Settings"), std::string("Retries must be at least 1.")));
    EXPECT_TRUE(port->take().empty());
    // The same dialog is still usable after the refusal. Emptied fields count as "leave as it
    // was", not as zero, so this OK passes and the earlier values reach the link and the TNC.
    for (int id : {103, 104, 105, 108, 109, 110}) type(&d, id, "");
    click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(host.boxes.size(), 1u);
  const LinkState& link = engine->requestState.link;
  EXPECT_EQ(link.maxFrame, 3);
  EXPECT_EQ(link.n2, 7);
  EXPECT_EQ(link.t1.periodMs, 4000u);
  EXPECT_EQ(engine->settings.comms.ftlChunk, 243);
  // The stored delays of 180 and 30 ms in units of 10 ms: 18 and 3.
  EXPECT_EQ(port->take(), (test::Bytes{0xC0, 0x01, 18, 0xC0, 0xC0, 0x04, 3, 0xC0}));
}

TEST_F(DialogsTest, BroadcastOptionsRadioGroups) {
  EngineSettings& s = engine->settings;
  {
    BroadcastOptionsDialog d(*engine);
    EXPECT_EQ(d.windowTitle(), "Broadcast Options");
    EXPECT_TRUE(isChecked(&d, 101));
    EXPECT_TRUE(isChecked(&d, 105));  // Auto Fill Type 4
    EXPECT_TRUE(isChecked(&d, 106));  // EOQ Action 3
    click(&d, 103);
    click(&d, 108);
    click(&d, 101);
    click(&d, 1);
  }
  // Button 103 is type 2 and 105 is type 4. In the other group the ids run against the values: 106
  // is action 3 and 108 is action 1.
  EXPECT_EQ(s.autoFillType, 2);
  EXPECT_EQ(s.eoqAction, 1);
  EXPECT_FALSE(s.autoFill);
  {
    BroadcastOptionsDialog d(*engine);
    EXPECT_TRUE(isChecked(&d, 103));
    EXPECT_TRUE(isChecked(&d, 108));
    click(&d, 104);
    click(&d, 107);
    click(&d, 2);
  }
  EXPECT_EQ(s.autoFillType, 2);
  EXPECT_EQ(s.eoqAction, 1);
  // A stored value no button stands for: nothing checked, and OK keeps it.
  s.autoFillType = 7;
  s.eoqAction = 0;
  {
    BroadcastOptionsDialog d(*engine);
    // Takes in both radio groups, 102 to 105 and 106 to 108. OK must not read "none checked" as a
    // value, or it would overwrite a setting that the dialog can't show.
    for (int id = 102; id <= 108; ++id) EXPECT_FALSE(isChecked(&d, id)) << id;
    click(&d, 1);
  }
  EXPECT_EQ(s.autoFillType, 7);
  EXPECT_EQ(s.eoqAction, 0);
}

TEST_F(DialogsTest, TemporarySettingsWithoutControllerOnlyStoresTheBoxes) {
  TemporarySettingsDialog d(*engine);
  // The dialog has to be shown, since the end of the test tells by isVisible whether OK or Cancel
  // closed it.
  d.show();
  EXPECT_EQ(d.windowTitle(), "Temporary Settings");
  for (int id : {104, 105, 106, 107, 110, 111}) EXPECT_FALSE(isChecked(&d, id)) << id;
  EXPECT_EQ(text(&d, 109), "0");
  EXPECT_EQ(findControl<QLineEdit>(&d, 109)->maxLength(), 5);
  click(&d, 101);  // uploading off
  click(&d, 103);  // auto uplink on
  click(&d, 106);  // Uplink 3
  type(&d, 109, "120");
  click(&d, 1);
  EXPECT_FALSE(engine->settings.uploading);
  EXPECT_TRUE(engine->settings.autoFreq);
  // The uplink and the offset are meant for the controller, which is absent, so they are neither
  // sent nor logged. The two switches belong to the engine and are stored all the same.
  EXPECT_TRUE(bus.sent.empty());
  EXPECT_TRUE(sink.logs().empty());
  // OK clears the radio choice even when there was nobody to tell, so the next OK doesn't repeat
  // it.
  EXPECT_FALSE(isChecked(&d, 106));
  // OK leaves the dialog open; Cancel closes it.
  EXPECT_TRUE(d.isVisible());
  click(&d, 2);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogsTest, TemporarySettingsTellTheControllerAndSendAnOffsetOnce) {
  bus.helmsman = true;
  TemporarySettingsDialog d(*engine);
  d.show();
  click(&d, 105);  // Uplink 2
  click(&d, 111);  // Downlink 2
  type(&d, 109, "-50");
  click(&d, 1);
  ASSERT_EQ(bus.sent.size(), 3u);
  EXPECT_EQ(bus.sent[0].msg, 2031u);
  // The number goes out as its character, '2' or 0x32, not as the value 2.
  EXPECT_EQ(bus.sent[0].wParam, static_cast<std::uint32_t>('2'));
  EXPECT_EQ(bus.sent[1].msg, 2040u);
  EXPECT_EQ(bus.sent[1].wParam, static_cast<std::uint32_t>('2'));
  EXPECT_EQ(bus.sent[2].msg, 2039u);
  // 65536 - 50 = 65486, which is 0xFFCE. The upper half of wParam stays zero, so the sign is not
  // carried into 32 bits.
  EXPECT_EQ(bus.sent[2].wParam, 0xFFCEu);  // -50 as a 16-bit value
  EXPECT_EQ(sink.logs(), (std::vector<std::string>{"Selecting uplink 2", "Selecting downlink 2",
                                                  "Changing D/L offset to -50Hz"}));
  for (int id : {104, 105, 106, 107, 110, 111}) EXPECT_FALSE(isChecked(&d, id)) << id;

  // The same offset again, no radio: nothing goes out.
  click(&d, 1);
  EXPECT_EQ(bus.sent.size(), 3u);

  // The arrows step by 10; the changed value goes out on OK.
  auto* bar = findControl<QScrollBar>(&d, 108);
  ASSERT_NE(bar, nullptr);
  // triggerAction acts as a press on the arrow. Up adds 10 and down takes 10 off: -50, -40, -30
  // and back to -40.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // up arrow
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // down arrow
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);    // ignored
  EXPECT_EQ(text(&d, 109), "-40");
  click(&d, 1);
  ASSERT_EQ(bus.sent.size(), 4u);
  EXPECT_EQ(bus.sent[3].wParam, static_cast<std::uint32_t>(static_cast<std::uint16_t>(-40)));
  click(&d, 2);
}

TEST_F(DialogsTest, FillFileListsWantedFilesAndRemembersTheLastChoice) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  SetRequestStatus(*engine, 0x1A, st::kAuto);
  SetRequestStatus(*engine, 0x1B, st::kGrab);
  SetRequestStatus(*engine, 0x1C, st::kMine);
  SetRequestStatus(*engine, 0x1D, st::kDownloaded);
  // Lives outside the dialogs and is handed to each one, so the last choice outlasts the window.
  FillFileMemory memory;
  {
    FillFileDialog d(*engine, memory);
    EXPECT_EQ(d.windowTitle(), "Fill File");
    auto* combo = findControl<QComboBox>(&d, 103);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // AUTO and MINE files are offered; the GRAB file 1B and the downloaded 1D are not.
    EXPECT_EQ(items, (QStringList{"1A", "1C"}));
    // Before any fill the box shows the first wanted file, not nothing.
    EXPECT_EQ(combo->currentText(), "1A");
    EXPECT_TRUE(isChecked(&d, 104));
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->lineEdit()->maxLength(), 8);
    // The box takes a number that isn't in its list. The dialog still closes as accepted, and the
    // refusal of a file already downloaded comes as a log line.
    combo->setEditText("1D");
    click(&d, 108);
    click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(sink.logged("Error. File 1D already downloaded.", kDarkRed));
  EXPECT_TRUE(engine->requestState.fill.directoryLock);
  EXPECT_EQ(status(0x1D), st::kDownloaded);
  {
    FillFileDialog d(*engine, memory);
    EXPECT_EQ(findControl<QComboBox>(&d, 103)->currentText(), "1D");
    EXPECT_TRUE(isChecked(&d, 108));
    // A directory fill needs no file number, so the box is disabled. Clicking 108 again then takes
    // back the directory lock set by the first dialog.
    click(&d, 105);
    EXPECT_FALSE(findControl<QComboBox>(&d, 103)->isEnabled());
    click(&d, 108);
    click(&d, 1);
  }
  EXPECT_TRUE(memory.fillDirectory);
  EXPECT_FALSE(engine->requestState.fill.directoryLock);
  {
    FillFileDialog d(*engine, memory);
    EXPECT_TRUE(isChecked(&d, 105));
    EXPECT_FALSE(findControl<QComboBox>(&d, 103)->isEnabled());
    click(&d, 104);
    findControl<QComboBox>(&d, 103)->setEditText("1B");
    click(&d, 2);
  }
  // Cancel leaves both the file's status and the remembered choice as they were, although another
  // file had been typed in.
  EXPECT_EQ(status(0x1B), st::kGrab);
  EXPECT_TRUE(memory.fillDirectory);
}

TEST_F(DialogsTest, FillFileSendsTheFileRequestOverTheAir) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  attachPort();
  // The request is addressed to the satellite's broadcast callsign, which a session would have
  // set.
  engine->ax25.broadcast = *shared::encodeAddress("SAT1-11");
  FillFileMemory memory;
  FillFileDialog d(*engine, memory);
  findControl<QComboBox>(&d, 103)->setEditText("2f0");
  click(&d, 1);
  EXPECT_TRUE(sink.logged("File 2F0 set for AUTO"));
  EXPECT_TRUE(sink.logged("Auto: Request fill of file 2F0"));
  // A UI frame with PID 0xBB naming the file went to the TNC.
  const test::Bytes out = port->take();
  // The file number 0x2F0 as four bytes, lowest first. It was typed in lower case, and the log
  // shows it in upper case.
  const test::Bytes number{0xF0, 0x02, 0x00, 0x00};
  EXPECT_NE(std::search(out.begin(), out.end(), number.begin(), number.end()), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), 0xBB), out.end());
}

TEST_F(DialogsTest, FileInformationShowsTheSlotAndTakesTheBrowsersTexts) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  bus.browser = true;
  const auto slot = openSlot(*engine, 0x5E);
  ASSERT_TRUE(slot);
  FileInformationDialog d(*engine, *slot);
  EXPECT_EQ(d.windowTitle(), "File Information");
  EXPECT_EQ(text(&d, 100), "5E");
  EXPECT_EQ(text(&d, 101), "0");
  EXPECT_EQ(text(&d, 103), "1");
  EXPECT_TRUE(isChecked(&d, 135));  // no record: Grab
  // The dialog asks the browser as soon as it opens. Its handle goes along so that the answer can
  // find its way back to this window.
  ASSERT_EQ(bus.sent.size(), 1u);
  EXPECT_EQ(bus.sent[0].windowClass, "Cabinet");
  EXPECT_EQ(bus.sent[0].msg, 2030u);
  EXPECT_EQ(bus.sent[0].wParam, d.handle());
  EXPECT_EQ(bus.sent[0].lParam, 0x5E);

  // Each item is a control id in two bytes, low byte first, a length byte and the text: 120, 0, 5
  // puts the next five characters, "G0ABC", into control 120.
  std::vector<std::uint8_t> answer{120, 0, 5, 'G', '0', 'A', 'B', 'C', 122, 0, 4, 'K', 'e', 'p', 's'};
  // Both the handle and the file number must match. Otherwise a late answer, meant for another
  // window or another file, could fill in this one.
  EXPECT_FALSE(deliverFileInformation(d.handle() + 1, 0x5E, answer));
  EXPECT_FALSE(deliverFileInformation(d.handle(), 0x5F, answer));
  EXPECT_TRUE(deliverFileInformation(d.handle(), 0x5E, answer));
  EXPECT_EQ(text(&d, 120), "G0ABC");
  EXPECT_EQ(text(&d, 122), "Keps");

  click(&d, 107);  // Priority
  click(&d, 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(status(0x5E), st::kPriority);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(DialogsTest, FileInformationOfAClosedSlotSaysSoAndDoesNothing) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  const auto slot = openSlot(*engine, 0x61);
  ASSERT_TRUE(slot);
  FileInformationDialog d(*engine, *slot);
  EXPECT_TRUE(bus.sent.empty());  // no browser, no question
  // Closes the slot behind the dialog's back. OK must notice, because by then the slot could hold
  // a different file.
  saveSlot(*engine, *slot);  // the pass moves on while the window is open
  click(&d, 106);
  click(&d, 1);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].first, "TAVO");
  EXPECT_EQ(host.boxes[0].second,
            "The file you are viewing has been closed since you opened this window. No action will be taken\n");
  EXPECT_NE(d.result(), QDialog::Accepted);
  // 0xFF means that no record was made for the file, so the refused OK didn't touch the request
  // table.
  EXPECT_EQ(status(0x61), 0xFF);
  EXPECT_FALSE(sink.logged("File 61 deleted"));
}

TEST_F(DialogsTest, SetStateShowsTheLineAndSetsTheStatus) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  SetRequestStatus(*engine, 0x1A2B, st::kNever);
  const auto line = parseDirectoryLine("    1A2B N T:G0ABC      F:W1XYZ      Weekly bulletin");
  ASSERT_TRUE(line);
  {
    SetStateDialog d(*engine, *line);
    EXPECT_EQ(d.windowTitle(), "File 1A2B");
    EXPECT_EQ(text(&d, 108), "G0ABC");
    EXPECT_EQ(text(&d, 109), "W1XYZ");
    EXPECT_EQ(text(&d, 110), "Weekly bulletin");
    // The button checked on opening follows the status of the file, here never; 102 is AUTO, as
    // the second dialog shows.
    EXPECT_TRUE(isChecked(&d, 107));
    click(&d, 102);
    click(&d, 2);
  }
  EXPECT_EQ(status(0x1A2B), st::kNever);
  {
    SetStateDialog d(*engine, *line);
    click(&d, 102);
    click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(status(0x1A2B), st::kAuto);
}

TEST_F(DialogsTest, SelectSatelliteListsNamesAndSwitches) {
  test::ScratchDir::write(dir.ini(),
                          "[General]\nSatellites=4\nComms Settings=1\n"
                          "[Satellite 1]\nName=AO-16\n[Satellite 2]\nName=UO-22\n"
                          "[Satellite 3]\nBBS Callsign=X\n[Satellite 4]\nName=KO-23\n");
  // The test itself has just rewritten the file, so the copy that TearDown compares with is taken
  // again.
  iniBefore = test::ScratchDir::read(dir.ini());
  engine->core.satellite = 1;
  {
    SelectSatelliteDialog d(*engine);
    EXPECT_EQ(d.windowTitle(), "Select Satellite");
    auto* list = findControl<QListWidget>(&d, 101);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);  // the nameless section ends the list
    EXPECT_EQ(list->item(1)->text(), "UO-22");
    EXPECT_FALSE(findControl<QPushButton>(&d, 1)->isEnabled());
    list->setCurrentRow(1);
    EXPECT_TRUE(findControl<QPushButton>(&d, 1)->isEnabled());
    click(&d, 2);
  }
  EXPECT_EQ(engine->core.satellite, 1);
  // Still set after Cancel. Choosing a satellite clears it, so that closing the port leads to the
  // next session instead of the end of the program.
  EXPECT_TRUE(engine->core.exitAfterPortClose);
  {
    SelectSatelliteDialog d(*engine);
    auto* list = findControl<QListWidget>(&d, 101);
    list->setCurrentRow(1);
    // A double click on a line chooses it and accepts the dialog, with no press on OK.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(engine->core.satellite, 2);
  EXPECT_FALSE(engine->core.exitAfterPortClose);
  // No session was open: the port-closed step (timer 111) enters satellite 2.
  EXPECT_TRUE(timers.isRunning(111));
}

TEST_F(DialogsTest, InformationShowsTheCounters) {
  engine->serial.overruns = 2;
  engine->kiss.received = 12345;
  engine->broadcast.files.fileBytes = 9000;
  engine->broadcast.files.fileDataTotal = 8000;
  engine->broadcast.directory.dirBytes = 3000;
  engine->broadcast.directory.storeTotal = 2500;
  {
    InformationDialog d(*engine);
    EXPECT_EQ(d.windowTitle(), "Information");
    // Control 108 stays empty while there are no satellite counts to work out a percentage from.
    const std::pair<int, const char*> want[] = {{102, "2"},    {103, "12345"}, {104, "9000"},
                                                {105, "8000"}, {106, "3000"},  {107, "2500"}, {108, ""}};
    for (auto [id, t] : want) EXPECT_EQ(text(&d, id), t) << id;
    d.show();
    EXPECT_FALSE(findControl<QLabel>(&d, 151)->isVisible());
    EXPECT_FALSE(findControl<QLabel>(&d, 152)->isVisible());
    click(&d, 1);
  }
  // Satellite counts 1000 then 3000 with 1500 broadcast bytes between them.
  engine->ax25.firstCount = 1000;
  engine->ax25.previousCount = 3000;
  engine->ax25.firstTotal = 200;
  engine->ax25.previousTotal = 1700;
  // The count of bad SMACK frames and its label show only in this mode; the first dialog had them
  // hidden.
  engine->serial.smackMode = true;
  engine->kiss.badSmackFrames = 4;
  InformationDialog d(*engine);
  d.show();
  // The upload group holds no figures: a line under the download figures,
  // not half the dialog.
  auto* upload = d.findChild<QWidget*>("uploadInformation");
  ASSERT_NE(upload, nullptr);
  auto* label151 = findControl<QLabel>(&d, 151);
  // mapTo brings the label's position into the dialog's coordinates, those of the group's own
  // geometry; without it the two heights could not be compared.
  EXPECT_GE(upload->geometry().top(), label151->mapTo(&d, QPoint(0, 0)).y());
  EXPECT_LT(upload->height(), d.height() / 3);
  EXPECT_EQ(text(&d, 108), "75");
  EXPECT_TRUE(findControl<QLabel>(&d, 151)->isVisible());
  EXPECT_EQ(text(&d, 152), "4");
}

TEST_F(DialogsTest, AboutShowsTheVersion) {
  AboutDialog d;
  EXPECT_EQ(d.windowTitle(), "About TAVO");
  EXPECT_EQ(text(&d, 102), "0.99i");
  click(&d, 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(DialogsTest, EveryDialogIsMadeByItsNumberWithItsHelpButton) {
  ASSERT_TRUE(obtainRequestTable(*engine));
  const auto slot = openSlot(*engine, 0x44);
  ASSERT_TRUE(slot);
  const std::string line = "      44 G T:ALL        F:G0ABC      Hello";
  struct Case {
    int id;
    const char* caption;
    bool help;
  } cases[] = {{4, "TAVO General Setup Options", true}, {31, "TNC Settings", true},
               {48, "Broadcast Options", true},           {41, "Temporary Settings", true},
               {2, "Fill File", true},                    {14, "File Information", true},
               {8, "File 44", true},                      {9, "Select Satellite", true},
               {6, "Information", false},                 {5, "About TAVO", false}};
  for (const auto& c : cases) {
    // Every dialog gets the same slot and line, though not each has a use for them. Only the id
    // decides which one is made.
    auto d = makeEngineDialog(*engine, nullptr, c.id, static_cast<std::uint32_t>(*slot), line);
    ASSERT_TRUE(d) << c.id;
    EXPECT_EQ(d->objectName(), QStringLiteral("dialog%1").arg(c.id));
    EXPECT_EQ(d->windowTitle(), c.caption);
    EXPECT_NE(findControl<QPushButton>(d.get(), 1), nullptr) << c.id;
    EXPECT_EQ(findControl<QPushButton>(d.get(), 998) != nullptr, c.help) << c.id;
  }
  // The next slot, wrapping at ten, has no file open, so there is nothing to show and no dialog is
  // made.
  EXPECT_FALSE(makeEngineDialog(*engine, nullptr, dialog_id::kFileInformation, (*slot + 1) % 10));
  // A log line that is not a directory entry names no file whose state could be set, so again no
  // dialog comes back.
  EXPECT_FALSE(makeEngineDialog(*engine, nullptr, dialog_id::kSetState, 0, "Saving file 44"));
  EXPECT_FALSE(makeEngineDialog(*engine, nullptr, dialog_id::kUploadStatus));
}

}  // namespace
}  // namespace corvan::engine::dialogs
