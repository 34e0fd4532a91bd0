// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/calibration.h>
#include <corvan/kestrel/dialogs/dialogs.h>
#include <corvan/platform/profile.h>
#include <corvan/platform/ui.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvan::kestrel::dialogs {

using platform::setControlId;

// Runs the rotor calibration wizard and the form for entering its eight values by hand. The wizard
// is a state machine on m_step: a question picks the first end of an axis, OK records degrees and
// converter readings for each end, azimuth before elevation. Values gather in the working copy
// m_cal and reach the caller's calibration only through finish() or an accepted advanced dialog. A
// timer keeps the raw readings current, and the Cancel button remembers its modifiers so that
// reject() can tell Ctrl+Cancel from a plain one.
void ModifierButton::mousePressEvent(QMouseEvent* e) {
  m_modifiers = e->modifiers();
  QPushButton::mousePressEvent(e);
}
void ModifierButton::mouseReleaseEvent(QMouseEvent* e) {
  // Adds to the modifiers of the press, so Ctrl counts if held at either moment. This must come
  // before the base call, which emits clicked and so runs reject().
  m_modifiers |= e->modifiers();
  QPushButton::mouseReleaseEvent(e);
}
void ModifierButton::keyPressEvent(QKeyEvent* e) {
  m_modifiers = e->modifiers();
  QPushButton::keyPressEvent(e);
}

namespace {
// Wraps by one turn at most, which is enough for a neighbouring degree: 359 + 1 gives 0, and 0 - 1
// gives 359.
std::int16_t wrapDegrees(int v) {
  if (v >= 360) v -= 360;
  if (v < 0) v += 360;
  return static_cast<std::int16_t>(v);
}

// Returns false after warning the user; both callers ignore the result, so a failed write leaves
// the new values in use in memory.
bool writeOrWarn(const std::filesystem::path& file, const Calibration& c, QWidget* parent) {
  platform::Profile ini(file);
  if (writeCalibration(ini, c)) return true;
  platform::messageBox("WARNING", "Cannot write " + file.string(), platform::MB_OK,
                       platform::MB_ICONEXCLAMATION, parent);
  return false;
}
}  // namespace

CalibrationDialog::CalibrationDialog(SetupTarget& target, Calibration& calibration,
                                     std::filesystem::path ini, QWidget* parent)
    : QDialog(parent), m_target(target), m_out(calibration), m_cal(calibration), m_ini(std::move(ini)) {
  setWindowTitle(QStringLiteral("Rotor Calibration"));
  setObjectName(QStringLiteral("id4000"));

  m_text = new QLabel;
  m_text->setWordWrap(true);
  m_text->setMinimumSize(360, 110);
  m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  setControlId(m_text, 4001);
  m_azim = new QLabel;
  setControlId(m_azim, 1004);
  m_elev = new QLabel;
  setControlId(m_elev, 1005);
  auto* readings = new QGridLayout;
  readings->addWidget(new QLabel(QStringLiteral("Azimuth:")), 0, 0);
  readings->addWidget(m_azim, 0, 1);
  readings->addWidget(new QLabel(QStringLiteral("Elevation:")), 1, 0);
  readings->addWidget(m_elev, 1, 1);

  m_frame = new QGroupBox;
  setControlId(m_frame, 4003);
  m_prompt = new QLabel(QStringLiteral("Enter Value:"));
  setControlId(m_prompt, 4004);
  m_value = new QLineEdit;
  setControlId(m_value, 4002);
  m_prompt->setBuddy(m_value);
  auto* frameLayout = new QHBoxLayout(m_frame);
  frameLayout->addWidget(m_prompt);
  frameLayout->addWidget(m_value);

  m_first = new QPushButton(QStringLiteral("Left"));
  setControlId(m_first, 4005);
  m_second = new QPushButton(QStringLiteral("Right"));
  setControlId(m_second, 4006);
  m_ok = new QPushButton(QStringLiteral("OK"));
  setControlId(m_ok, 1);
  m_cancel = new ModifierButton(QStringLiteral("Cancel"));
  setControlId(m_cancel, 2);
  // Buttons in a QDialog are auto-default and would take over Enter when focused; without that,
  // Enter stays with OK.
  for (QPushButton* b : {m_first, m_second, static_cast<QPushButton*>(m_cancel)}) b->setAutoDefault(false);
  m_ok->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_first);
  buttons->addWidget(m_second);
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);

  auto* top = new QVBoxLayout(this);
  top->addWidget(m_text);
  top->addLayout(readings);
  top->addWidget(m_frame);
  top->addLayout(buttons);

  connect(m_first, &QPushButton::clicked, this, &CalibrationDialog::onFirst);
  connect(m_second, &QPushButton::clicked, this, &CalibrationDialog::onSecond);
  connect(m_ok, &QPushButton::clicked, this, &CalibrationDialog::onOk);
  connect(m_cancel, &QPushButton::clicked, this, &CalibrationDialog::reject);

  m_timer = new QTimer(this);
  m_timer->setInterval(250);
  connect(m_timer, &QTimer::timeout, this, &CalibrationDialog::refreshRaw);
  m_timer->start();
  // Fills the labels at once instead of leaving them empty until the first timeout.
  refreshRaw();

  showText(10000);
  ask(true);
}

void CalibrationDialog::refreshRaw() {
  // Without a sample, m_raw keeps the last reading, or its initial value if there has been none.
  if (auto raw = m_target.sampleConverter()) m_raw = *raw;
  m_azim->setText(QString::number(m_raw.azim));
  m_elev->setText(QString::number(m_raw.elev));
}

void CalibrationDialog::showText(int id) {
  // The step changes even if no text is found for it, since onOk(), onFirst() and onSecond() go by
  // m_step and not by the text on show.
  m_step = id;
  if (auto text = calibrationText(id))
    m_text->setText(*text);
  else
    platform::messageBox("Error", "Cannot Find Resource", platform::MB_OK,
                         platform::MB_ICONEXCLAMATION, this);
}

// Switches between the two forms of the dialog: a choice of two buttons without OK, or a value
// field with OK. Steps 10002 and 10012 are a third form, made in onOk() by hiding the field and
// leaving OK.
void CalibrationDialog::ask(bool question) {
  m_first->setVisible(question);
  m_second->setVisible(question);
  m_ok->setVisible(!question);
  m_value->setVisible(!question);
  m_frame->setVisible(!question);
  m_prompt->setVisible(!question);
  if (!question) m_value->setFocus();
}

void CalibrationDialog::prefill(int value) { m_value->setText(QString::number(value)); }

// Left (azimuth question) or Down (elevation question).
void CalibrationDialog::onFirst() {
  if (m_step == 10000) {
    m_side = Side::Left;
    // The field starts with the degrees already in the working copy, so OK without typing keeps
    // them and records only a new converter reading.
    prefill(m_cal.azimDegLf);
    showText(10011);
  } else if (m_step == 10003) {
    m_side = Side::Down;
    prefill(m_cal.elevDegDn);
    showText(10014);
  } else {
    return;
  }
  ask(false);
}

// Right or Up.
void CalibrationDialog::onSecond() {
  if (m_step == 10000) {
    m_side = Side::Right;
    prefill(m_cal.azimDegRt);
    showText(10001);
  } else if (m_step == 10003) {
    m_side = Side::Up;
    prefill(m_cal.elevDegUp);
    showText(10004);
  } else {
    return;
  }
  ask(false);
}

void CalibrationDialog::onOk() {
  // Without this, the recorded reading could be up to one timer interval (250 ms) old.
  refreshRaw();  // the values at the moment of OK
  // Read on every step but used only where the field is on show; steps 10002 and 10012 derive
  // their degrees instead.
  const std::int16_t value = dialogInt(m_value->text());
  switch (m_step) {
    case 10001:
    case 10011:
      if (m_step == 10001) {
        m_cal.azimDegRt = value;
        m_cal.azimDecRt = m_raw.azim;
      } else {
        m_cal.azimDegLf = value;
        m_cal.azimDecLf = m_raw.azim;
      }
      // The next step only wants OK: the value field goes.
      m_value->hide();
      m_frame->hide();
      m_prompt->hide();
      showText(m_step == 10001 ? 10002 : 10012);
      return;
    case 10002:
    case 10012:
      if (m_step == 10002) {
        // The left end is taken to lie one degree past the right end, so only its converter
        // reading is new: a right end of 180 gives a left end of 181, and 359 gives 0.
        m_cal.azimDegLf = wrapDegrees(m_cal.azimDegRt + 1);
        m_cal.azimDecLf = m_raw.azim;
      } else {
        // The mirror case, starting from the left end: 181 gives 180, and 0 gives 359.
        m_cal.azimDegRt = wrapDegrees(m_cal.azimDegLf - 1);
        m_cal.azimDecRt = m_raw.azim;
      }
      // The same two buttons now serve the elevation question; the handlers tell the axes apart by
      // m_step 10003.
      m_first->setText(QStringLiteral("Down"));
      m_second->setText(QStringLiteral("Up"));
      showText(10003);
      ask(true);
      return;
    case 10004:
      m_cal.elevDegUp = value;
      m_cal.elevDecUp = m_raw.elev;
      // The field stays visible for the other end, so it needs that end's old value; otherwise OK
      // would store the degrees just entered for both ends.
      prefill(m_cal.elevDegDn);
      showText(10005);
      return;
    case 10014:
      m_cal.elevDegDn = value;
      m_cal.elevDecDn = m_raw.elev;
      prefill(m_cal.elevDegUp);
      showText(10015);
      return;
    case 10005:
      m_cal.elevDegDn = value;
      m_cal.elevDecDn = m_raw.elev;
      finish();
      return;
    case 10015:
      m_cal.elevDegUp = value;
      m_cal.elevDecUp = m_raw.elev;
      finish();
      return;
    default:
      return;
  }
}

void CalibrationDialog::finish() {
  m_timer->stop();
  // An axis that barely spans the converter would never move the rotor
  // again: the old calibration stays.
  if (const std::string problem = calibrationSpanProblem(m_cal); !problem.empty()) {
    platform::messageBox("Rotor Calibration", problem, platform::MB_OK, platform::MB_ICONEXCLAMATION, this);
    // The caller's calibration and the ini file have not been touched yet, so ending here drops
    // the working copy.
    done(kCalibrationCancelled);
    return;
  }
  m_out = m_cal;
  writeOrWarn(m_ini, m_cal, this);
  done(kCalibrationDone);
}

void CalibrationDialog::reject() {
  // Stopped first, because exec() below runs an event loop in which the timer would go on sampling
  // the converter.
  m_timer->stop();
  // The button's modifiers cover a click whose Ctrl key is already released; the current keyboard
  // state covers Escape, which does not pass through the button.
  const bool ctrl = (m_cancel->lastModifiers() | QGuiApplication::keyboardModifiers()) & Qt::ControlModifier;
  if (ctrl) {
    // Edits the working copy, so the form opens with whatever the wizard has recorded so far. Its
    // OK writes the ini file itself, leaving only the copy to m_out to be done here.
    AdvancedCalibrationDialog advanced(m_cal, m_ini, this);
    if (advanced.exec() == QDialog::Accepted) m_out = m_cal;
  }
  // Reported as cancelled even after the advanced dialog was accepted; the caller cannot tell the
  // two apart by the result.
  done(kCalibrationCancelled);
}

AdvancedCalibrationDialog::AdvancedCalibrationDialog(Calibration& calibration,
                                                     std::filesystem::path ini, QWidget* parent)
    : QDialog(parent), m_cal(calibration), m_ini(std::move(ini)) {
  setWindowTitle(QStringLiteral("Advanced Rotor Calibration"));
  setObjectName(QStringLiteral("id5000"));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Decimal (A>D)")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Degrees")), 0, 2);
  // This order must match fields in onOk() and the row labels: each row holds a reading, then its
  // degrees.
  const std::int16_t values[8] = {m_cal.azimDecLf, m_cal.azimDegLf, m_cal.azimDecRt, m_cal.azimDegRt,
                                  m_cal.elevDecDn, m_cal.elevDegDn, m_cal.elevDecUp, m_cal.elevDegUp};
  const char* const rows[4] = {"Azim Left:", "Azim Right:", "Elev Down:", "Elev Up:"};
  for (int i = 0; i < 8; ++i) {
    m_edits[i] = new QLineEdit(QString::number(values[i]));
    setControlId(m_edits[i], 5001 + i);
    // Index 5, for example, lands in row 3, column 2, the degrees of "Elev Down:", with id 5006.
    grid->addWidget(m_edits[i], 1 + i / 2, 1 + i % 2);
  }
  for (int r = 0; r < 4; ++r) grid->addWidget(new QLabel(QString::fromLatin1(rows[r])), 1 + r, 0);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  setControlId(ok, 1);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  setControlId(cancel, 2);
  connect(ok, &QPushButton::clicked, this, &AdvancedCalibrationDialog::onOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
}

void AdvancedCalibrationDialog::onOk() {
  std::int16_t* fields[8] = {&m_cal.azimDecLf, &m_cal.azimDegLf, &m_cal.azimDecRt, &m_cal.azimDegRt,
                             &m_cal.elevDecDn, &m_cal.elevDegDn, &m_cal.elevDecUp, &m_cal.elevDegUp};
  // Nothing is written to m_cal before this point, so Cancel leaves the caller's values as they
  // were. Text that is not a number is stored as 0.
  for (int i = 0; i < 8; ++i) *fields[i] = dialogInt(m_edits[i]->text());
  writeOrWarn(m_ini, m_cal, this);
  accept();
}

}  // namespace corvan::kestrel::dialogs
