// SPDX-License-Identifier: GPL-3.0-or-later
// Screen fonts kept in CORVAN.INI as the parts of a Windows LOGFONT
// ("Font Size", "Font Type", "Font Pitch", "Font Name").
#pragma once

#include <string>

#include <QFont>

namespace corvan::platform {

struct LogFont {
  int height = 12;          // lfHeight: cell height in pixels (negative: character height)
  int weight = 400;         // lfWeight: 100..900, 400 normal, 700 bold; 0 = normal
  int pitchAndFamily = 1;   // lfPitchAndFamily: low 2 bits pitch (1 fixed, 2 variable), high nibble family
  std::string faceName = "Terminal";
};

// The Qt font for a LOGFONT. "Terminal" and faces this system lacks fall back
// to the system's monospace font when the pitch is fixed (or the family
// modern), else to the general system font.
QFont toQFont(const LogFont& font);

// The LOGFONT parts of a Qt font (after the font dialog), height in pixels.
LogFont fromQFont(const QFont& font);

}  // namespace corvan::platform
