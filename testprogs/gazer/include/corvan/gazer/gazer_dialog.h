// SPDX-License-Identifier: GPL-3.0-or-later
// Gazer, the passive monitor: opens the rotor and the radio through Skybus
// and once a second shows elevation, azimuth, stall notes, both frequencies
// and both modes. A device without a driver or with an error shows empty
// fields and a red note (1009) that says why; a driver on its emulated card
// puts "(Emulated)" in the title. Controls carry their ids as objectName "id<number>".
#pragma once

#include <corvan/testprogs/skybus_calls.h>

#include <QDialog>

#include <cstdint>

class QLabel;
class QTimer;

namespace corvan::gazer {

// Decimal digits with a point after every group of three from the right:
// 145800000 -> "145.800.000", 0 -> "0".
QString groupedFrequency(std::uint32_t hz);

// "FM", "USB", "LSB", "CW" for 1, 2, 4, 8; empty for anything else.
QString modeName(std::uint32_t mode);

class GazerDialog final : public QDialog {
  Q_OBJECT
 public:
  // Opens rotor and radio (mode 0), refreshes once and starts the 1 s timer.
  explicit GazerDialog(testprogs::SkybusCalls calls = {}, QWidget* parent = nullptr);
  void refresh();
  QTimer* timer() const { return m_timer; }
  // Places the window with its right and bottom edges on the screen's.
  void moveToCorner();
  // What closing the window does, once: RotorClose, RadioClose, timer stopped.
  void shutdown();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void showStall(QLabel* label, bool stalled);

  testprogs::SkybusCalls m_calls;
  std::uint16_t m_rotor = 0;
  std::uint16_t m_radio = 0;
  bool m_closed = false;
  QLabel* m_elev;
  QLabel* m_azim;
  QLabel* m_elevStall;
  QLabel* m_azimStall;
  QLabel* m_txFreq;
  QLabel* m_rxFreq;
  QLabel* m_txMode;
  QLabel* m_rxMode;
  QLabel* m_note;  // 1009: why fields are empty
  QTimer* m_timer;
};

// The program: the dialog in the bottom-right corner; ends when it closes
// (or on SIGTERM/SIGINT, which close it).
int gazerMain(int argc, char** argv);

}  // namespace corvan::gazer
