// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of Cabinet's toolbar buttons, drawn at run time. Numbered as
// the program's button table names them (1 Send, 2 Send pressed, ... 35
// AUTO3 idle); see buttonPicture.
#pragma once

#include <QPixmap>

namespace corvan::browser {

// The 24 x 24 picture with that number; a null pixmap for unknown numbers.
//  1/2 Send, 3/4 View, 13/14 Delete, 15/16 Reply, 17/18 Save, 23/24 Help,
//  25/26 Search (plain / pressed);
//  5/6/19 PRIORITY, 7/8/20 AUTO, 9/10/21 GRAB, 11/12/22 NEVER,
//  27/28/33 AUTO1, 29/30/34 AUTO2, 31/32/35 AUTO3 (off / lit / idle).
QPixmap buttonPicture(int number);

}  // namespace corvan::browser
