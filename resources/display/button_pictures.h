// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of Lectern's toolbar buttons, drawn at run time and numbered
// as the program's button table names them: 10/11 Reply, 20/21 Delete,
// 30/31 OK (close), 40/41 Save, 50/51 Font, 60/61 Print, 70/71 Copy (72
// disabled), 80/81 Setup (plain / pressed).
#pragma once

#include <QPixmap>

namespace corvan::display {

inline constexpr int kButtonWidth = 55;
inline constexpr int kButtonHeight = 27;

// The 55 x 27 picture with that number; a null pixmap for unknown numbers.
QPixmap buttonPicture(int number);

// The program's icon "lectern": a reading desk with an open page, 32 x 32.
QPixmap programIcon();

}  // namespace corvan::display
