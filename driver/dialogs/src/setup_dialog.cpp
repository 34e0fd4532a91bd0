// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/dialogs/dialogs.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvan::kestrel::dialogs {

using platform::setControlId;

namespace {
// Runs the driver's set-up window on a working copy of the target's configuration. A radio or port
// choice changes the copy and hands it to the target at once, as do the band, port and calibration
// dialogs when they return through their open methods. The address and skew fields are read only
// on OK, which checks the address, hands the copy over and writes the settings file. Meanwhile a
// timer shows the rotor's current degrees once a second.
QString degreesText(int v) { return QStringLiteral("%1\u00B0").arg(v); }
}  // namespace

SetupDialog::SetupDialog(SetupTarget& target, QWidget* parent)
    : QDialog(parent), m_target(target), m_config(target.config()) {
  setWindowTitle(QStringLiteral("Ridoru Vida Zodezod Driver Setup"));
  setObjectName(QStringLiteral("id1000"));
  auto* grid = new QGridLayout;

  m_base = new QLineEdit(QString::asprintf("%03X", m_config.base));
  setControlId(m_base, 1001);
  m_azimSkew = new QLineEdit(QString::number(m_config.azimSkew));
  setControlId(m_azimSkew, 1002);
  m_elevSkew = new QLineEdit(QString::number(m_config.elevSkew));
  setControlId(m_elevSkew, 1003);
  m_azim = new QLabel;
  setControlId(m_azim, 1004);
  m_elev = new QLabel;
  setControlId(m_elev, 1005);

  // The buddy link lets the letter after & in a label move the focus to its field, so Alt+Z
  // reaches the azimuth skew.
  auto label = [](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label(QStringLiteral("I/O Port Address:"), m_base), 0, 0);
  grid->addWidget(m_base, 0, 1);
  grid->addWidget(label(QStringLiteral("A&zimuth Skew:"), m_azimSkew), 1, 0);
  grid->addWidget(m_azimSkew, 1, 1);
  grid->addWidget(m_azim, 1, 2);
  grid->addWidget(label(QStringLiteral("E&levation Skew:"), m_elevSkew), 2, 0);
  grid->addWidget(m_elevSkew, 2, 1);
  grid->addWidget(m_elev, 2, 2);

  const platform::Profile ini(m_target.iniPath());
  QStringList types;
  for (const auto& t : radioTypes(ini)) types << QString::fromStdString(t);

  for (int i = 0; i < 4; ++i) {
    auto* type = new QComboBox;
    type->addItems(types);
    setControlId(type, 1010 + i);
    const QString name = QString::fromStdString(m_config.slots[i].name);
    int at = type->findText(name, Qt::MatchFixedString);
    // The stored name may be just the beginning of a listed type, so a prefix match follows the
    // whole-text one; both ignore case. An empty name is kept out because it is a prefix of every
    // entry and would select the first.
    if (at < 0 && !name.isEmpty()) at = type->findText(name, Qt::MatchStartsWith);
    // With no match the index is -1: the box shows blank and the slot keeps its stored name until
    // the user picks a type.
    type->setCurrentIndex(at);
    m_types[i] = type;

    auto* port = new QComboBox;
    port->addItems({QStringLiteral("Port A"), QStringLiteral("Port B")});
    setControlId(port, 1020 + i);
    const int p = m_config.slots[i].port;
    port->setCurrentIndex(p == 0 || p == 1 ? p : -1);
    m_ports[i] = port;

    auto* bands = new QPushButton(QStringLiteral("Bands"));
    setControlId(bands, 1030 + i);
    bands->setAutoDefault(false);

    // Rows 0 to 2 hold the address and the skews, so slot 0 lands on row 3 and is labelled Radio
    // 1.
    const int row = 3 + i;
    grid->addWidget(label(QStringLiteral("Radio &%1:").arg(i + 1), type), row, 0);
    grid->addWidget(type, row, 1);
    grid->addWidget(port, row, 2);
    grid->addWidget(bands, row, 3);

    // activated fires on a user's choice, not on setCurrentIndex, so filling in the boxes pushes
    // nothing. i is captured by value because the loop variable is gone by the time the handler
    // runs.
    connect(type, &QComboBox::activated, this, [this, i](int index) {
      if (index < 0) return;
      m_config.slots[i].name = m_types[i]->itemText(index).toStdString();
      push();
    });
    connect(port, &QComboBox::activated, this, [this, i](int index) {
      if (index < 0) return;
      m_config.slots[i].port = index;
      push();
    });
    connect(bands, &QPushButton::clicked, this, [this, i] { openBands(i); });
  }

  auto* portSetup = new QPushButton(QStringLiteral("Port Setup"));
  setControlId(portSetup, 1040);
  portSetup->setAutoDefault(false);
  auto* calibrate = new QPushButton(QStringLiteral("Calibrate"));
  setControlId(calibrate, 1041);
  calibrate->setAutoDefault(false);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  setControlId(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  setControlId(cancel, 2);
  connect(portSetup, &QPushButton::clicked, this, &SetupDialog::openPorts);
  connect(calibrate, &QPushButton::clicked, this, &SetupDialog::openCalibration);
  connect(ok, &QPushButton::clicked, this, &SetupDialog::onOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(portSetup);
  buttons->addWidget(calibrate);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // Built on the dialog itself, this layout gives the widgets placed in the nested layouts their
  // parent, and so their owner.
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);

  m_timer = new QTimer(this);
  m_timer->setInterval(1000);
  connect(m_timer, &QTimer::timeout, this, &SetupDialog::refreshPosition);
  // finished comes with accept and reject alike, so polling ends whichever way the dialog closes.
  connect(this, &QDialog::finished, m_timer, &QTimer::stop);
  m_timer->start();
  // Fills the labels now rather than leaving them blank until the first timeout a second later.
  refreshPosition();
}

void SetupDialog::refreshPosition() {
  // Without a reading both labels are emptied, so an old position is not taken for the current
  // one.
  if (auto d = m_target.degrees()) {
    m_azim->setText(degreesText(d->azim));
    m_elev->setText(degreesText(d->elev));
  } else {
    m_azim->clear();
    m_elev->clear();
  }
}

void SetupDialog::push() { m_target.setConfig(m_config); }

void SetupDialog::openBands(int slot) {
  BandDialog dialog(QString::fromStdString(m_config.slots[slot].name), m_config.slots[slot].bands,
                    this);
  if (dialog.exec() == QDialog::Accepted) push();
}

void SetupDialog::openPorts() {
  PortSetupDialog dialog(m_config.ports, m_target.iniPath(), this);
  if (dialog.exec() == QDialog::Accepted) push();
}

// The configuration is pushed whatever the dialog's result, unlike the band and port dialogs,
// which push only when accepted.
void SetupDialog::openCalibration() {
  CalibrationDialog dialog(m_target, m_config.calibration, m_target.iniPath(), this);
  dialog.exec();
  push();
}

void SetupDialog::onOk() {
  // Empty text gives the default 3E0. Text that starts with a non-hex character gives 0, which the
  // range check refuses, and 3E2 fails because it is not a multiple of 4.
  const std::uint16_t base = parseHex(m_base->text().trimmed().toStdString(), kDefaultBase);
  if (!cardBaseAllowed(base)) {
    // The field stays as typed so that the user can mend it.
    platform::messageBox("WARNING",
                         QString::asprintf("The card's I/O address is 200 to 3FC (hex), in steps of 4; %03X is not "
                                           "one of them.",
                                           base)
                             .toStdString(),
                         platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
    m_base->setFocus();
    return;
  }
  // Nothing is copied from the fields before the address has passed, so a refused OK leaves
  // m_config as it was.
  m_config.base = base;
  m_config.azimSkew = dialogInt(m_azimSkew->text());
  m_config.elevSkew = dialogInt(m_elevSkew->text());
  push();
  platform::Profile ini(m_target.iniPath());
  // A failed write only warns: the values have already gone to the target, and the dialog still
  // closes with DRVCNF_RESTART. The calibration is not among the keys writeSetup writes.
  if (!writeSetup(ini, m_config))
    platform::messageBox("WARNING", "Cannot write " + ini.path().string(), platform::MB_OK,
                         platform::MB_ICONEXCLAMATION, this);
  m_timer->stop();
  m_result = DRVCNF_RESTART;
  accept();
}

// The dialog lives on the stack and outlasts exec(), so its result can still be read after the
// window has closed.
int runSetup(QWidget* owner, SetupTarget& target) {
  SetupDialog dialog(target, owner);
  dialog.exec();
  return dialog.setupResult();
}

}  // namespace corvan::kestrel::dialogs
