// SPDX-License-Identifier: GPL-3.0-or-later
// Section [Lectern] of CORVAN.INI: the text font, the header line of saved
// messages and the printing options.
#pragma once

#include <string>

#include <corvan/platform/profile.h>

namespace corvan::display {

inline constexpr const char* kSection = "Lectern";

// Radio button ids of the Printer Setup dialog, stored as they stand.
namespace print_choice {
inline constexpr int kPageTop = 107;
inline constexpr int kPageBottom = 108;
inline constexpr int kPageNone = 109;
inline constexpr int kHeaderFirst = 111;
inline constexpr int kHeaderEvery = 112;
inline constexpr int kHeaderNone = 113;
}  // namespace print_choice

struct TextFont {
  int size = 12;    // "Font Size": height
  int type = 400;   // "Font Type": weight
  int pitch = 1;    // "Font Pitch": pitch and family
  std::string name = "Terminal";  // "Font Name", at most 31 characters
};

TextFont readTextFont(const platform::Profile& ini);
bool writeTextFont(platform::Profile& ini, const TextFont& font);

// "Header": 1 writes the header line before a saved message.
bool saveHeader(const platform::Profile& ini);

struct PrintSettings {
  // Margins as typed, up to 4 characters of decimal centimetres.
  std::string left = "0.0", right = "0.0", top = "0.0", bottom = "0.0";
  int headers = print_choice::kHeaderFirst;
  int pageNumbers = print_choice::kPageBottom;
};

PrintSettings readPrintSettings(const platform::Profile& ini);
// Margins as they stand (cut to 4 characters), the two choices as "%d".
bool writePrintSettings(platform::Profile& ini, const PrintSettings& settings);

// A margin's text in whole millimetres: read as a decimal number (leading
// part, as atof does), times 10, cut toward zero; a negative margin counts 0.
int marginMillimetres(const std::string& centimetres);

}  // namespace corvan::display

namespace corvan::display {

// The folder for a PDF when there is no printer: `Satellite Directory` of the
// section "Satellite n" (n = 1..[General] Satellites) whose Name matches the
// satellite name without case; empty when none matches.
std::string satelliteDirectory(const platform::Profile& ini, const std::string& satellite);

}  // namespace corvan::display
