// SPDX-License-Identifier: GPL-3.0-or-later
// Tinker, the interactive panel: one button per Skybus call, so that a
// developer can open, command, query and close the rotor and the radio by
// hand; every non-zero result is shown in a warning box "Returned %04x"
// captioned with the call's name, and in words under the panel. "Setup…"
// (and tinker --setup) opens the drivers' set-up dialogs through Skybus. Controls carry their ids as objectName
// "id<number>".
#pragma once

#include <corvan/testprogs/skybus_calls.h>

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace corvan::tinker {

// A frequency edit as read: its first 39 characters, leading blanks, then
// decimal digits up to the first other character (none: 0), kept to 32 bits.
std::uint32_t readFrequency(const QString& text);
// "%010lu".
QString frequencyText(std::uint32_t hz);

class TinkerDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit TinkerDialog(testprogs::SkybusCalls calls = {}, QWidget* parent = nullptr);
  std::uint16_t rotorHandle() const { return m_rotor; }
  std::uint16_t radioHandle() const { return m_radio; }
  // "Setup…": the drivers' set-up dialogs through Skybus over this panel;
  // says in a box what came of it. Answers SkybusConfigure's result.
  int runSetup();

 private:
  void report(std::uint16_t result, const char* operation);
  void rotorOpen();
  void rotorSet();
  void rotorGet();
  void rotorClose();
  void radioOpen();
  void radioSet();
  void radioGet();
  void radioClose();
  void setMode();
  void getMode();
  // "(Emulated)" in the title while the driver of handle runs on its emulated card.
  void showDriver(std::uint16_t handle);

  testprogs::SkybusCalls m_calls;
  std::uint16_t m_rotor = 0;
  std::uint16_t m_radio = 0;
  std::uint32_t m_rxMode = 0;
  std::uint32_t m_txMode = 0;
  QLineEdit* m_azim;
  QLineEdit* m_elev;
  QLineEdit* m_rx;
  QLineEdit* m_tx;
  QButtonGroup* m_down;
  QButtonGroup* m_up;
  QLabel* m_note;  // 1140: the last non-zero result in words
};

int tinkerMain(int argc, char** argv);

}  // namespace corvan::tinker
