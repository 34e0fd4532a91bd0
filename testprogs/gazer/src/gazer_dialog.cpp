// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/gazer/gazer_dialog.h>
#include <corvan/platform/ui.h>
#include <corvan/platform/signals.h>
#include <corvan/testprogs/result_text.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace corvan::gazer {

using platform::setControlId;

// Polls the rotor and the radio through the SkybusCalls table and turns their answers into label
// texts. The GazerDialog constructor builds the labels, opens both devices into m_rotor and
// m_radio, refreshes once and starts a timer that calls refresh again every second. Refresh keeps
// no readings between runs: it rewrites the labels, the note and the title from fresh answers.
// Shutdown closes both handles and stops the timer; closeEvent and the finished handler in
// gazerMain both lead to it.
QString groupedFrequency(std::uint32_t hz) {
  QString digits = QString::number(hz);
  // Working from the right keeps the positions still to come valid: 145800000 gets points at 6 and
  // then 3, and the loop ends at 0 so that no point leads the number.
  for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u'.');
  return digits;
}

QString modeName(std::uint32_t mode) {
  switch (mode) {
    case 1: return QStringLiteral("FM");
    case 2: return QStringLiteral("USB");
    case 4: return QStringLiteral("LSB");
    case 8: return QStringLiteral("CW");
    // Refresh sets both modes to 0 after a failed query and relies on this empty text to blank the
    // labels.
    default: return {};
  }
}

namespace {
QString degrees(std::uint16_t v) { return QStringLiteral("%1\u00B0").arg(v); }

// The program's icon: a dish on its mount.
QIcon gazerIcon() {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(Qt::darkBlue, 2));
  g.setBrush(QColor(230, 230, 240));
  // Qt counts these angles in sixteenths of a degree: the chord starts at 45 and spans 180
  // degrees.
  g.drawChord(QRectF(3, 2, 24, 24), 45 * 16, 180 * 16);
  g.drawLine(QPointF(15, 16), QPointF(15, 29));
  g.drawLine(QPointF(8, 29), QPointF(22, 29));
  return QIcon(p);
}

QLabel* text(int id, QWidget* parent) {
  auto* l = new QLabel(parent);
  setControlId(l, id);
  l->setMinimumWidth(90);
  return l;
}
}  // namespace

GazerDialog::GazerDialog(testprogs::SkybusCalls calls, QWidget* parent)
    : QDialog(parent), m_calls(calls) {
  setWindowTitle(QStringLiteral("Satellite Monitor"));
  setObjectName(QStringLiteral("Main"));
  setWindowIcon(gazerIcon());
  // Light grey behind the dialog and its texts.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  m_elev = text(1001, this);
  m_azim = text(1002, this);
  m_txFreq = text(1003, this);
  m_rxFreq = text(1004, this);
  m_elevStall = text(1005, this);
  m_azimStall = text(1006, this);
  m_txMode = text(1007, this);
  m_rxMode = text(1008, this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Elevation:")), 0, 0);
  grid->addWidget(m_elev, 0, 1);
  grid->addWidget(m_elevStall, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Azimuth:")), 1, 0);
  grid->addWidget(m_azim, 1, 1);
  grid->addWidget(m_azimStall, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Tx Freq:")), 2, 0);
  grid->addWidget(m_txFreq, 2, 1);
  grid->addWidget(m_txMode, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Rx Freq:")), 3, 0);
  grid->addWidget(m_rxFreq, 3, 1);
  grid->addWidget(m_rxMode, 3, 2);
  // What stands behind empty fields: no driver, or the device's error.
  m_note = text(1009, this);
  m_note->setWordWrap(true);
  QPalette notePal = m_note->palette();
  notePal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  m_note->setPalette(notePal);
  grid->addWidget(m_note, 4, 0, 1, 3);

  // The results are not looked at here: refresh queries with the handles as they stand and reports
  // errors in the note.
  m_calls.rotorOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &m_rotor);
  m_calls.radioOpen(SKYBUS_MODE_MONITOR, 0, 0, 0, &m_radio);
  // Fills the window before the first tick, a second away; refresh does not use m_timer, which
  // does not exist yet.
  refresh();
  m_timer = new QTimer(this);
  m_timer->setInterval(1000);
  connect(m_timer, &QTimer::timeout, this, &GazerDialog::refresh);
  m_timer->start();
}

void GazerDialog::showStall(QLabel* label, bool stalled) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, stalled ? QColor(255, 0, 0) : QColor(0, 0, 0));
  label->setPalette(pal);
  label->setText(stalled ? QStringLiteral("Stalled") : QString());
}

void GazerDialog::refresh() {
  QStringList notes;
  std::uint16_t az = 0, el = 0;
  const std::uint16_t status = m_calls.rotorGetPosition(m_rotor, &az, &el);
  if (testprogs::rotorFailed(status)) {
    // No position is known: nothing is shown rather than 0 degrees.
    m_elev->clear();
    m_azim->clear();
    showStall(m_elevStall, false);
    showStall(m_azimStall, false);
    notes << QStringLiteral("Rotor: ") + testprogs::resultText(status);
  } else {
    m_elev->setText(degrees(el));
    m_azim->setText(degrees(az));
    // Stall bits come with a valid position: 0x3000 passes rotorFailed and marks both axes, 0x1000
    // only elevation.
    showStall(m_elevStall, status & 0x1000);
    showStall(m_azimStall, status & 0x2000);
  }

  std::uint32_t rx = 0, tx = 0;
  const std::uint16_t freq = m_calls.radioGetFrequency(m_radio, &rx, &tx);
  if (freq != 0) {
    m_txFreq->clear();
    m_rxFreq->clear();
  } else {
    m_txFreq->setText(groupedFrequency(tx));
    m_rxFreq->setText(groupedFrequency(rx));
  }
  std::uint32_t rxMode = 0, txMode = 0;
  const std::uint16_t mode = m_calls.radioGetMode(m_radio, &rxMode, &txMode);
  if (mode != 0) rxMode = txMode = 0;
  m_txMode->setText(modeName(txMode));
  m_rxMode->setText(modeName(rxMode));
  // 16 is no error: no program has the radio open.
  const std::uint16_t radioError = freq != SKYBUS_NOT_AVAILABLE && freq != 0 ? freq
                                   : mode != SKYBUS_NOT_AVAILABLE         ? mode
                                                                          : 0;
  // A frequency error wins over a mode error, so the radio adds at most one line: with results 2
  // and 11, only the 2 is put in words.
  if (radioError != 0) notes << QStringLiteral("Radio: ") + testprogs::resultText(radioError);
  m_note->setText(notes.join(u'\n'));

  // A zero handle is not asked about; one emulated device is enough to mark the title.
  const bool emulated = (m_rotor && m_calls.isEmulated(m_rotor)) || (m_radio && m_calls.isEmulated(m_radio));
  setWindowTitle(testprogs::titleFor("Satellite Monitor", emulated));
}

void GazerDialog::moveToCorner() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect desk = s->geometry();
  const QRect frame = frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1: on a screen 1920 wide from 0, a frame 300
  // wide goes to 1919 - 300 + 1 = 1620 and ends on pixel 1919.
  move(desk.right() - frame.width() + 1, desk.bottom() - frame.height() + 1);
}

void GazerDialog::shutdown() {
  // One closing of the window can arrive here twice, from closeEvent and from finished; the flag
  // keeps the handles from being closed again.
  if (m_closed) return;
  m_closed = true;
  m_calls.rotorClose(m_rotor);
  m_calls.radioClose(m_radio);
  m_timer->stop();
}

void GazerDialog::closeEvent(QCloseEvent* e) {
  shutdown();
  QDialog::closeEvent(e);
}

int gazerMain(int argc, char** argv) {
  platform::catchCloseSignals();
  QApplication app(argc, argv);
  GazerDialog dialog;
  dialog.adjustSize();
  dialog.show();
  // Comes after show because frameGeometry cannot include the window manager's frame before that,
  // and the corner position counts it in.
  dialog.moveToCorner();
  // Closing the window (or Escape, or a signal) ends the program.
  QObject::connect(&dialog, &QDialog::finished, &app, [&dialog, &app] {
    dialog.shutdown();
    app.quit();
  });
  platform::closeOnSignals(&dialog, [&dialog] { dialog.close(); });
  return app.exec();
}

}  // namespace corvan::gazer
