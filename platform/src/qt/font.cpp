// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/font.h>

#include <QFontDatabase>

#include <algorithm>
#include <cstdlib>

namespace corvan::platform {

namespace {
// Translates between LogFont, the Windows-style font description, and QFont, in both directions.
// Both functions read pitchAndFamily through the constants here: the low two bits hold the pitch,
// bits 4 to 7 the family. A family travels as a Qt style hint, so the five families named here
// survive a trip through toQFont and back.
constexpr int kFixedPitch = 1;
constexpr int kVariablePitch = 2;
constexpr int kFamilyRoman = 0x10;
constexpr int kFamilySwiss = 0x20;
constexpr int kFamilyModern = 0x30;
constexpr int kFamilyScript = 0x40;
constexpr int kFamilyDecorative = 0x50;
}  // namespace

QFont toQFont(const LogFont& lf) {
  // A value of 0x31 splits into pitch 1 and family 0x30; bits 2 and 3 are ignored.
  const int pitch = lf.pitchAndFamily & 3;
  const int family = lf.pitchAndFamily & 0xF0;
  // The modern family counts as fixed even if the pitch says variable, so 0x32 comes back from
  // fromQFont as 0x31.
  const bool fixed = pitch == kFixedPitch || family == kFamilyModern;
  const QString face = QString::fromStdString(lf.faceName);
  QFont font;
  // QFont would quietly substitute some other family for a missing face, so the face is looked up
  // first and the system font chosen here instead. "Terminal" gets the system font even where it
  // is installed.
  if (!face.isEmpty() && face.compare("Terminal", Qt::CaseInsensitive) != 0 &&
      QFontDatabase::hasFamily(face)) {
    font = QFont(face);
  } else {
    font = QFontDatabase::systemFont(fixed ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
  }
  switch (family) {
    case kFamilyRoman: font.setStyleHint(QFont::Serif); break;
    case kFamilySwiss: font.setStyleHint(QFont::SansSerif); break;
    case kFamilyModern: font.setStyleHint(QFont::Monospace); break;
    case kFamilyScript: font.setStyleHint(QFont::Cursive); break;
    case kFamilyDecorative: font.setStyleHint(QFont::Fantasy); break;
    default:
      if (fixed) font.setStyleHint(QFont::TypeWriter);
      break;
  }
  font.setFixedPitch(fixed);
  // The sign of the height is dropped: -16 and 16 both give 16 pixels, and 0 gives 12.
  font.setPixelSize(std::max(1, std::abs(lf.height == 0 ? 12 : lf.height)));
  // Weight 0 means "don't care" in Windows and becomes 400, the normal weight; others are held to
  // 100 to 900.
  int weight = lf.weight == 0 ? 400 : std::clamp(lf.weight, 100, 900);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

LogFont fromQFont(const QFont& font) {
  LogFont lf;
  // Qt reports -1 pixels for a font sized in points. Then 10 points become 13.33 pixels, and
  // adding 0.5 before the cut rounds that to 13.
  int px = font.pixelSize();
  if (px <= 0) px = static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);  // 96 dpi, as Windows counts
  lf.height = px;
  lf.weight = static_cast<int>(font.weight());
  int family = 0;
  switch (font.styleHint()) {
    case QFont::Serif: family = kFamilyRoman; break;
    case QFont::SansSerif: family = kFamilySwiss; break;
    case QFont::Monospace: family = kFamilyModern; break;
    case QFont::Cursive: family = kFamilyScript; break;
    case QFont::Fantasy: family = kFamilyDecorative; break;
    default: break;
  }
  lf.pitchAndFamily = (font.fixedPitch() ? kFixedPitch : kVariablePitch) | family;
  lf.faceName = font.family().toStdString();
  return lf;
}

}  // namespace corvan::platform
