// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/launch.h>
#include <corvan/platform/ui.h>
#include <corvan/platform/signals.h>
#include <corvan/testprogs/result_text.h>
#include <corvan/tinker/tinker_dialog.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <string>

namespace corvan::tinker {

using platform::setControlId;

// Turns the panel's buttons into Skybus calls and shows what the calls return. The TinkerDialog
// constructor wires the buttons to slots; a slot takes its values from the edits or the remembered
// modes, calls through m_calls with m_rotor or m_radio, and passes the result to report, which
// stays silent on 0. An open fills a handle that is 0 and a close sets it back to 0, so the
// handles also tell whether a device counts as open. tinkerMain runs either the panel or, with
// --setup, only runSetup.
std::uint32_t readFrequency(const QString& text) {
  const QString t = text.left(39);
  int i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  std::uint32_t v = 0;
  // Overflow wraps, so 4294967297 becomes 1. "145.8" stops at the point and gives 145.
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) v = v * 10u + (t[i].unicode() - u'0');
  return v;
}

// Ten digits hold the largest 32-bit value, 4294967295, so the texts keep one width; 145800000
// becomes "0145800000", which readFrequency reads back unchanged.
QString frequencyText(std::uint32_t hz) { return QString::asprintf("%010lu", static_cast<unsigned long>(hz)); }

namespace {
// GetDlgItemInt, unsigned: digits only (after blanks), else 0; 16 bits kept.
std::uint16_t readWord(const QString& text) {
  bool ok = false;
  const uint v = text.trimmed().toUInt(&ok);
  // Text that does not parse, empty included, gives 0; a larger number loses its upper bits, so
  // 70000 becomes 70000 - 65536 = 4464.
  return ok ? static_cast<std::uint16_t>(v) : 0;
}

QPushButton* button(const QString& text, int id) {
  auto* b = new QPushButton(text);
  setControlId(b, id);
  // Otherwise Enter in one of the edits could press a button and so send a command to a device.
  b->setAutoDefault(false);
  return b;
}

// FM, CW, USB, LSB in this order on the panel.
constexpr std::uint32_t kModes[4] = {1, 8, 2, 4};
// Runs parallel to kModes: modeGroup pairs the two by index, so a change of order must be made in
// both.
const char* const kModeNames[4] = {"FM", "CW", "USB", "LSB"};

QGroupBox* modeGroup(const QString& title, int firstId, QButtonGroup*& group, QWidget* owner) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(owner);
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(kModeNames[i]));
    setControlId(b, firstId + i);
    // The mode value is the button's id, so idClicked hands over the mode itself and checkMode can
    // compare ids with it.
    group->addButton(b, static_cast<int>(kModes[i]));
    layout->addWidget(b);
  }
  return box;
}

// Checks the button of a mode, or none for a mode not on the panel.
void checkMode(QButtonGroup* group, std::uint32_t mode) {
  // An exclusive group does not let its checked button be unchecked, so mode 0 could not clear the
  // panel. setChecked emits no idClicked, so m_rxMode and m_txMode stay as last clicked.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(static_cast<std::uint32_t>(group->id(b)) == mode);
  group->setExclusive(true);
}
}  // namespace

TinkerDialog::TinkerDialog(testprogs::SkybusCalls calls, QWidget* parent)
    : QDialog(parent), m_calls(calls) {
  setWindowTitle(QStringLiteral("Rotor/Radio Control"));
  setObjectName(QStringLiteral("Main"));
  // WM_INITDIALOG's line on the debug output.
  std::fputs("VOREZU:", stderr);
  std::fputs("WM_INITDIALOG", stderr);
  std::fputs("\n", stderr);

  m_azim = new QLineEdit;
  setControlId(m_azim, 1100);
  m_elev = new QLineEdit;
  setControlId(m_elev, 1101);
  m_rx = new QLineEdit;
  setControlId(m_rx, 1102);
  m_tx = new QLineEdit;
  setControlId(m_tx, 1103);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Azim:")), 0, 0);
  grid->addWidget(m_azim, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Elev:")), 0, 2);
  grid->addWidget(m_elev, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Rx:")), 2, 0);
  grid->addWidget(m_rx, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Tx:")), 2, 2);
  grid->addWidget(m_tx, 2, 3);

  const QString names[4] = {QStringLiteral("Open"), QStringLiteral("Set"), QStringLiteral("Get"),
                            QStringLiteral("Close")};
  using Slot = void (TinkerDialog::*)();
  const Slot rotorSlots[4] = {&TinkerDialog::rotorOpen, &TinkerDialog::rotorSet, &TinkerDialog::rotorGet,
                              &TinkerDialog::rotorClose};
  const Slot radioSlots[4] = {&TinkerDialog::radioOpen, &TinkerDialog::radioSet, &TinkerDialog::radioGet,
                              &TinkerDialog::radioClose};
  auto* rotorRow = new QHBoxLayout;
  auto* radioRow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    // Index i ties caption, slot and id together, so the three arrays share one order: i = 2 gives
    // Get, as 1106 for the rotor and 1110 for the radio.
    auto* r = button(names[i], 1104 + i);
    connect(r, &QPushButton::clicked, this, rotorSlots[i]);
    rotorRow->addWidget(r);
    auto* d = button(names[i], 1108 + i);
    connect(d, &QPushButton::clicked, this, radioSlots[i]);
    radioRow->addWidget(d);
  }
  grid->addWidget(new QLabel(QStringLiteral("Rotor")), 1, 0);
  grid->addLayout(rotorRow, 1, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Radio")), 3, 0);
  grid->addLayout(radioRow, 3, 1, 1, 3);

  auto* modes = new QHBoxLayout;
  modes->addWidget(modeGroup(QStringLiteral("Down Mode"), 1120, m_down, this));
  modes->addWidget(modeGroup(QStringLiteral("Up Mode"), 1130, m_up, this));
  auto* modeButtons = new QVBoxLayout;
  auto* set = button(QStringLiteral("Set Mode"), 1000);
  auto* get = button(QStringLiteral("Get Mode"), 1001);
  modeButtons->addWidget(set);
  modeButtons->addWidget(get);
  modeButtons->addStretch();
  modes->addLayout(modeButtons);
  // The mode buttons only remember the choice.
  connect(m_down, &QButtonGroup::idClicked, this, [this](int id) { m_rxMode = static_cast<std::uint32_t>(id); });
  connect(m_up, &QButtonGroup::idClicked, this, [this](int id) { m_txMode = static_cast<std::uint32_t>(id); });
  connect(set, &QPushButton::clicked, this, &TinkerDialog::setMode);
  connect(get, &QPushButton::clicked, this, &TinkerDialog::getMode);

  auto* setup = button(QStringLiteral("Setup\u2026"), 1150);
  connect(setup, &QPushButton::clicked, this, [this] { runSetup(); });
  // Set Mode and Get Mode are items 0 and 1 and the stretch is item 2; inserting at 2 puts the
  // button above the stretch.
  modeButtons->insertWidget(2, setup);

  // The last non-zero result in words.
  m_note = new QLabel;
  setControlId(m_note, 1140);
  m_note->setWordWrap(true);

  // The edits, push buttons and group boxes were made without a parent; nesting their layouts in
  // the dialog's own makes the dialog their owner.
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(modes);
  top->addWidget(m_note);
}

void TinkerDialog::showDriver(std::uint16_t handle) {
  setWindowTitle(testprogs::titleFor("Rotor/Radio Control", handle && m_calls.isEmulated(handle)));
}

int TinkerDialog::runSetup() {
  const std::int32_t r = m_calls.configure(this);
  const char* text = nullptr;
  // Declared outside the switch because text may point into it until the box has been shown.
  std::string why;
  switch (r) {
    case SKYBUS_CONFIGURE_NO_DRIVER: {
      char buf[256] = "";
      SkybusLastError(buf, sizeof buf);
      why = std::string("No driver: ") + buf;
      text = why.c_str();
      break;
    }
    case SKYBUS_CONFIGURE_NO_DIALOG:
      text = "The driver has no set-up dialog; its settings are in its configuration file.";
      break;
    case SKYBUS_CONFIGURE_ELSEWHERE:
      text = "Another program (Gazer, a tracking program) runs the driver, and its set-up dialogs open only "
             "there. Close it and try again.";
      break;
    case 2:
      text = "The new settings take full effect when the driver next starts, once every program using it "
             "has ended.";
      break;
    default:
      return r;
  }
  // The sign separates failure from notice: a negative result also goes to stderr and gets the
  // exclamation icon, while 2 gets the asterisk.
  if (r < 0) std::fprintf(stderr, "tinker: %s\n", text);
  platform::messageBox("Setup", text, platform::MB_OK,
                       r < 0 ? platform::MB_ICONEXCLAMATION : platform::MB_ICONASTERISK, this);
  return r;
}

void TinkerDialog::report(std::uint16_t result, const char* operation) {
  if (result == 0) return;
  m_note->setText(QString::fromLatin1(operation) + QStringLiteral(": ") + testprogs::resultText(result));
  char text[32];
  std::snprintf(text, sizeof text, "Returned %04x", result);
  platform::messageBox(operation, text, platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
}

void TinkerDialog::rotorOpen() {
  // A second open would overwrite m_rotor, the dialog's only copy of the handle that rotorClose
  // needs.
  if (m_rotor != 0) {
    platform::messageBox("RotorOpen", "Rotor Already Opened", platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
    return;
  }
  const std::uint16_t r = m_calls.rotorOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &m_rotor);
  if (r != 0) m_rotor = 0;  // nothing to hold after a failed open
  else showDriver(m_rotor);
  report(r, "RotorOpen");
}

void TinkerDialog::rotorSet() {
  // An open rotor is not required here: a handle of 0 is passed on as it is, and report shows a
  // non-zero result.
  report(m_calls.rotorSetPosition(m_rotor, readWord(m_azim->text()), readWord(m_elev->text()), 0),
         "RotorSetPosition");
}

void TinkerDialog::rotorGet() {
  std::uint16_t az = 0, el = 0;
  const std::uint16_t r = m_calls.rotorGetPosition(m_rotor, &az, &el);
  // Without a position there is nothing to show, rather than 0.
  m_azim->setText(testprogs::rotorFailed(r) ? QString() : QString::number(az));
  m_elev->setText(testprogs::rotorFailed(r) ? QString() : QString::number(el));
  // Stall bits are no failure to rotorFailed but still non-zero here: 0x1000 shows the position
  // and also the box "Returned 1000".
  report(r, "RotorGetPosition");
}

void TinkerDialog::rotorClose() {
  const std::uint16_t r = m_calls.rotorClose(m_rotor);
  // Dropped whatever the result, so that Open can be tried again even after a failed close.
  m_rotor = 0;
  report(r, "RotorClose");
}

void TinkerDialog::radioOpen() {
  if (m_radio != 0) {
    platform::messageBox("RadioOpen", "Radio Already Opened", platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
    return;
  }
  const std::uint16_t r = m_calls.radioOpen(SKYBUS_MODE_CONTROL, 0, 0, 0, &m_radio);
  // Back to 0, or the check above would refuse the next attempt.
  if (r != 0) m_radio = 0;
  else showDriver(m_radio);
  report(r, "RadioOpen");
}

void TinkerDialog::radioSet() {
  const std::uint32_t rx = readFrequency(m_rx->text());
  const std::uint32_t tx = readFrequency(m_tx->text());
  // Writing the numbers back before the call shows what was understood: "145.8" turns into
  // "0000000145".
  m_rx->setText(frequencyText(rx));
  m_tx->setText(frequencyText(tx));
  report(m_calls.radioSetFrequency(m_radio, rx, tx, 0), "RadioSetFrequency");
}

void TinkerDialog::radioGet() {
  std::uint32_t rx = 0, tx = 0;
  const std::uint16_t r = m_calls.radioGetFrequency(m_radio, &rx, &tx);
  m_rx->setText(r ? QString() : frequencyText(rx));
  m_tx->setText(r ? QString() : frequencyText(tx));
  report(r, "RadioGetFrequency");
}

void TinkerDialog::radioClose() {
  const std::uint16_t r = m_calls.radioClose(m_radio);
  // As for the rotor, the handle is forgotten even when the close reports an error.
  m_radio = 0;
  report(r, "RadioClose");
}

// Sends the modes last clicked, down as rx and up as tx; each is 0 until a button in its group is
// clicked.
void TinkerDialog::setMode() { report(m_calls.radioSetMode(m_radio, m_rxMode, m_txMode, 0), "RadioSetMode"); }

void TinkerDialog::getMode() {
  std::uint32_t rx = 0, tx = 0;
  const std::uint16_t r = m_calls.radioGetMode(m_radio, &rx, &tx);
  // If the call fails without writing rx and tx, they are still 0 and both groups end up with no
  // button checked.
  checkMode(m_down, rx);
  checkMode(m_up, tx);
  report(r, "RadioGetMode");
}

int tinkerMain(int argc, char** argv) {
  platform::catchCloseSignals();
  QApplication app(argc, argv);
  TinkerDialog dialog;
  // --setup: the drivers' set-up dialogs alone, as a control panel opens
  // them; a signal closes the dialog or box on top (as Cancel).
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--setup") == 0) {
      platform::closeOnSignals(&dialog, [] {
        if (QWidget* top = QApplication::activeModalWidget()) top->close();
      });
      // Only negative results count as failure: 2, with its notice, still exits with 0.
      return dialog.runSetup() < 0 ? 1 : 0;
    }
  switch (platform::startShowState()) {
    case platform::ShowState::Minimized:
    case platform::ShowState::MinNoActive:
      dialog.showMinimized();
      break;
    case platform::ShowState::Hidden:
      break;
    default:
      dialog.show();
  }
  // Closing the window ends the program; the handles stay as they are.
  QObject::connect(&dialog, &QDialog::finished, &app, &QApplication::quit);
  // close() makes the shown dialog emit finished, so a signal ends the program through the
  // connection above.
  platform::closeOnSignals(&dialog, [&dialog] { dialog.close(); });
  return app.exec();
}

}  // namespace corvan::tinker
