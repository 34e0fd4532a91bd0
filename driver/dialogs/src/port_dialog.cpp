// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/dialogs/dialogs.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <span>

namespace corvan::kestrel::dialogs {

using platform::setControlId;

namespace {
// Builds the serial port dialog and the band mask dialog. Both show values held by the caller
// through a reference and change them only on OK. The port dialog makes its radio groups from
// tables of Choice, whose values double as button ids, so reading a group back gives the setting
// directly; OK first updates both ports and then writes them to the ini file. The band dialog
// toggles bits in a working copy and writes no file.
struct Choice {
  const char* text;
  int value;
};
constexpr Choice kBauds[] = {{"300", 300}, {"1200", 1200}, {"2400", 2400}, {"4800", 4800}, {"9600", 9600}};
// The value is a code and not the number of stop bits: "1.5" is stored as 2, and "2" as 3.
constexpr Choice kStops[] = {{"1", 1}, {"1.5", 2}, {"2", 3}};
constexpr Choice kParities[] = {{"None", 1}, {"Odd", 2}, {"Even", 3}};
constexpr Choice kDataBits[] = {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};

// One group of radio buttons: ids first, first+1, ...; the button ids of the
// QButtonGroup are the values. Exclusive, but may start with none checked.
QButtonGroup* addGroup(QWidget* owner, QGridLayout* grid, int column, const QString& title,
                       std::span<const Choice> choices, int firstId, int current) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  // Owned by the dialog, so the group lives as long as the OK handler that reads it.
  auto* group = new QButtonGroup(owner);
  int id = firstId;
  for (const Choice& c : choices) {
    auto* b = new QRadioButton(QString::fromLatin1(c.text));
    setControlId(b, id++);
    // Using the setting as the id lets checkedId() return it without a lookup. The values must not
    // be -1, which stands for nothing checked.
    group->addButton(b, c.value);
    layout->addWidget(b);
    if (c.value == current) b->setChecked(true);
  }
  layout->addStretch();
  grid->addWidget(box, 0, column);
  return group;
}
}  // namespace

PortSetupDialog::PortSetupDialog(std::array<PortSettings, 2>& ports, std::filesystem::path ini,
                                 QWidget* parent)
    : QDialog(parent), m_ports(ports), m_ini(std::move(ini)) {
  setWindowTitle(QStringLiteral("Tuner Port Setup"));
  setObjectName(QStringLiteral("id2000"));
  auto* top = new QVBoxLayout(this);
  std::array<std::array<QButtonGroup*, 4>, 2> groups{};
  for (int p = 0; p < 2; ++p) {
    auto* frame = new QGroupBox(p == 0 ? QStringLiteral("Port A") : QStringLiteral("Port B"));
    auto* grid = new QGridLayout(frame);
    // Port B repeats the control ids of port A 100 higher: parity "Odd" is 2031 on port A and 2131
    // on port B.
    const int offset = p * 100;
    const PortSettings& s = m_ports[p];
    groups[p][0] = addGroup(this, grid, 0, QStringLiteral("Baud"), kBauds, 2011 + offset, s.baud);
    groups[p][1] = addGroup(this, grid, 1, QStringLiteral("Stop Bits"), kStops, 2020 + offset, s.stopCode);
    groups[p][2] = addGroup(this, grid, 2, QStringLiteral("Parity"), kParities, 2030 + offset, s.parity);
    groups[p][3] = addGroup(this, grid, 3, QStringLiteral("Data Bits"), kDataBits, 2040 + offset, s.dataBits);
    top->addWidget(frame);
  }
  auto* ok = new QPushButton(QStringLiteral("OK"));
  setControlId(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  setControlId(cancel, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The groups are local to the constructor, so the lambda copies the array of pointers; a
  // reference would dangle by the time OK is clicked.
  connect(ok, &QPushButton::clicked, this, [this, groups] {
    for (int p = 0; p < 2; ++p) {
      PortSettings& s = m_ports[p];
      // A group with nothing checked (a value not in the list) keeps its value.
      if (int v = groups[p][0]->checkedId(); v != -1) s.baud = v;
      if (int v = groups[p][1]->checkedId(); v != -1) s.stopCode = v;
      if (int v = groups[p][2]->checkedId(); v != -1) s.parity = v;
      if (int v = groups[p][3]->checkedId(); v != -1) s.dataBits = v;
    }
    // Must follow the loop, because onOk() writes m_ports as it stands.
    onOk();
  });
}

void PortSetupDialog::onOk() {
  platform::Profile ini(m_ini);
  if (!writePortSettings(ini, m_ports))
    platform::messageBox("WARNING", "Cannot write " + m_ini.string(), platform::MB_OK,
                         platform::MB_ICONEXCLAMATION, this);
  // Closes as accepted even after a failed write: the new settings are already in the caller's
  // ports and stay there.
  accept();
}

BandDialog::BandDialog(const QString& caption, std::uint16_t& bands, QWidget* parent)
    : QDialog(parent), m_bands(bands), m_working(bands) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("id3000"));
  static const char* const kNames[4] = {"144Mhz", "430Mhz", "1200Mhz", "2400Mhz"};
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Transmit")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Receive")), 0, 1);
  for (int i = 0; i < 8; ++i) {
    const bool transmit = i < 4;
    // Transmit bits are 0x0100 to 0x0800 and receive bits 0x0001 to 0x0008, in the order of
    // kNames. For 1200Mhz, i = 2 gives 0x0400 and i = 6 gives 0x0004.
    const std::uint16_t bit = static_cast<std::uint16_t>(transmit ? 0x0100 << i : 1 << (i - 4));
    auto* box = new QCheckBox(QString::fromLatin1(kNames[i % 4]));
    setControlId(box, 3001 + i);
    // Bits outside these eight have no box and pass through the working copy unchanged.
    box->setChecked(m_working & bit);
    // Each click toggles the bit of the working copy and shows it.
    connect(box, &QCheckBox::clicked, this, [this, box, bit] {
      m_working ^= bit;
      // Sets the box from the mask, so the two cannot drift apart. setChecked() does not emit
      // clicked, so the handler does not call itself.
      box->setChecked(m_working & bit);
    });
    grid->addWidget(box, 1 + i % 4, transmit ? 0 : 1);
  }
  auto* ok = new QPushButton(QStringLiteral("OK"));
  setControlId(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  setControlId(cancel, 2);
  connect(ok, &QPushButton::clicked, this, [this] {
    // The only write to the caller's mask; Cancel simply drops the working copy.
    m_bands = m_working;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
}

}  // namespace corvan::kestrel::dialogs
