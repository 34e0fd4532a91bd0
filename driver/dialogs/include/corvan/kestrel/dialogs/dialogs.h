// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's set-up and calibration dialogs (Qt). Each control carries its
// resource id as objectName "id<number>"; OK and Cancel are ids 1 and 2.
//
//   SetupDialog        1000  card address, skews, radio slots
//   PortSetupDialog    2000  both serial channels
//   BandDialog         3000  the band mask of one slot
//   CalibrationDialog  4000  step-by-step rotor calibration
//   AdvancedCalibrationDialog 5000  the eight calibration values by hand
#pragma once

#include <corvan/kestrel/config.h>
#include <corvan/kestrel/dialogs/setup_target.h>
#include <corvan/kestrel/kestrel.h>

#include <QDialog>
#include <QPushButton>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QTimer;
class QGroupBox;

namespace corvan::kestrel::dialogs {

// Dialog results beyond Accepted/Rejected.
inline constexpr int kCalibrationDone = 1;       // the wizard ran to its end
inline constexpr int kCalibrationCancelled = 2;  // Cancel (after the advanced dialog, if any)

// Runs dialog 1000 modally over owner: DRVCNF_RESTART after OK, DRVCNF_CANCEL after Cancel.
int runSetup(QWidget* owner, SetupTarget& target);

// A signed integer as GetDlgItemInt reads it: blanks, an optional sign and
// digits; anything else (or nothing) gives 0. Kept to 16 bits.
std::int16_t dialogInt(const QString& text);

class SetupDialog final : public QDialog {
  Q_OBJECT
 public:
  SetupDialog(SetupTarget& target, QWidget* parent = nullptr);
  // DRVCNF_RESTART after OK, DRVCNF_CANCEL after Cancel.
  int setupResult() const { return m_result; }
  // The 1 s position refresh (also run by the timer).
  void refreshPosition();

 private:
  void onOk();
  void push();  // the working copy into the driver's memory
  void openBands(int slot);
  void openPorts();
  void openCalibration();

  SetupTarget& m_target;
  Config m_config;
  QLineEdit* m_base;
  QLineEdit* m_azimSkew;
  QLineEdit* m_elevSkew;
  QLabel* m_azim;
  QLabel* m_elev;
  std::array<QComboBox*, 4> m_types{};
  std::array<QComboBox*, 4> m_ports{};
  QTimer* m_timer;
  int m_result = DRVCNF_CANCEL;
};

class PortSetupDialog final : public QDialog {
  Q_OBJECT
 public:
  // On OK the checked values replace ports and both sections are written to ini.
  PortSetupDialog(std::array<PortSettings, 2>& ports, std::filesystem::path ini,
                  QWidget* parent = nullptr);

 private:
  void onOk();
  std::array<PortSettings, 2>& m_ports;
  std::filesystem::path m_ini;
};

class BandDialog final : public QDialog {
  Q_OBJECT
 public:
  // caption: the slot's radio type. OK stores the working mask in bands.
  BandDialog(const QString& caption, std::uint16_t& bands, QWidget* parent = nullptr);

 private:
  std::uint16_t& m_bands;
  std::uint16_t m_working;
};

// Cancel remembers the keyboard modifiers of the press that triggered it
// (Ctrl+Cancel opens the advanced dialog).
class ModifierButton final : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
  Qt::KeyboardModifiers lastModifiers() const { return m_modifiers; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  Qt::KeyboardModifiers m_modifiers;
};

class CalibrationDialog final : public QDialog {
  Q_OBJECT
 public:
  // Works on a copy of calibration; the copy goes back into it (and to ini)
  // only when the wizard ends or the advanced dialog's OK writes it.
  CalibrationDialog(SetupTarget& target, Calibration& calibration, std::filesystem::path ini,
                    QWidget* parent = nullptr);
  // The text resource on show (10000 ...).
  int step() const { return m_step; }
  // The 250 ms refresh of the raw values (also run by the timer).
  void refreshRaw();
  // Cancel and Escape: ends with kCalibrationCancelled, with Ctrl held after
  // the advanced dialog.
  void reject() override;

 private:
  enum class Side { None, Left, Right, Down, Up };
  void showText(int id);
  void ask(bool question);  // question: Left/Right (Down/Up) shown, else the value field
  void onFirst();   // 4005 (Left / Down)
  void onSecond();  // 4006 (Right / Up)
  void onOk();
  void prefill(int value);
  void finish();

  SetupTarget& m_target;
  Calibration& m_out;
  Calibration m_cal;
  std::filesystem::path m_ini;
  int m_step = 10000;
  Side m_side = Side::None;
  AxisPair m_raw;
  QLabel* m_text;
  QLabel* m_azim;
  QLabel* m_elev;
  QLineEdit* m_value;
  QGroupBox* m_frame;
  QLabel* m_prompt;
  QPushButton* m_first;
  QPushButton* m_second;
  QPushButton* m_ok;
  ModifierButton* m_cancel;
  QTimer* m_timer;
};

class AdvancedCalibrationDialog final : public QDialog {
  Q_OBJECT
 public:
  // OK stores the eight values in calibration and writes the calibration to ini.
  AdvancedCalibrationDialog(Calibration& calibration, std::filesystem::path ini,
                            QWidget* parent = nullptr);

 private:
  void onOk();
  Calibration& m_cal;
  std::filesystem::path m_ini;
  std::array<QLineEdit*, 8> m_edits{};
};

// The instruction text of a calibration step (resources 10000-10005 and the
// alternatives 10011, 10012, 10014, 10015); nullopt for any other id.
std::optional<QString> calibrationText(int id);

}  // namespace corvan::kestrel::dialogs
