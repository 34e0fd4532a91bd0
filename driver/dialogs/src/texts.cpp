// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/dialogs/dialogs.h>

namespace corvan::kestrel::dialogs {

// Supplies the calibration instructions by number and turns typed numbers into 16-bit values for
// the dialogs. The two functions share no state and report bad input differently: an unknown text
// number gives nullopt, while unreadable number text gives 0, the same as a typed zero.
std::optional<QString> calibrationText(int id) {
  switch (id) {
    case 10000:
      return QStringLiteral(
          "Swing the azimuth rotor with the controller's manual buttons and watch the azimuth "
          "value below. Press Right if it rises while the antenna turns right (through east, "
          "clockwise seen from above), or Left if it rises while the antenna turns left.");
    // Numbers 10 apart are the two directions of one step: 10001 goes to the right mark and 10011
    // to the left, and the full turns in 10002 and 10012 then lead back the opposite way.
    case 10001:
      return QStringLiteral(
          "Move the azimuth rotor to its last mark to the right. Adjust the controller's "
          "azimuth output voltage until the azimuth value reads 250 to 254 (254 is ideal; the "
          "adjustment is very sensitive). Enter the true azimuth of the antenna there and "
          "press OK.");
    case 10011:
      return QStringLiteral(
          "Move the azimuth rotor to its last mark to the left. Adjust the controller's "
          "azimuth output voltage until the azimuth value reads 250 to 254 (254 is ideal; the "
          "adjustment is very sensitive). Enter the true azimuth of the antenna there and "
          "press OK.");
    case 10002:
      return QStringLiteral(
          "Turn the rotor exactly 360 degrees with the LEFT control, then press OK.");
    case 10012:
      return QStringLiteral(
          "Turn the rotor exactly 360 degrees with the RIGHT control, then press OK.");
    case 10003:
      return QStringLiteral(
          "Swing the elevation rotor with the controller's manual buttons and watch the "
          "elevation value below. Press Up if it rises while the antenna moves up, or Down if "
          "it rises while the antenna moves down.");
    case 10004:
      return QStringLiteral(
          "Move the elevation rotor to its last mark up. Adjust the controller's elevation "
          "output voltage until the elevation value reads 250 to 254. Enter the true "
          "elevation there and press OK (a 180 degree rotor may be set up for 90 degrees "
          "only).");
    case 10014:
      return QStringLiteral(
          "Move the elevation rotor to its last mark down. Adjust the controller's elevation "
          "output voltage until the elevation value reads 250 to 254. Enter the true "
          "elevation there and press OK (a 180 degree rotor may be set up for 90 degrees "
          "only).");
    // Here the pairing runs the other way round: after the upper mark in 10004 comes the lower
    // end, and after the lower mark in 10014 comes the upper end in 10015.
    case 10005:
      return QStringLiteral(
          "Move the elevation rotor to its lower end and enter the elevation there (negative "
          "values with a leading '-'), then press OK.");
    case 10015:
      return QStringLiteral(
          "Move the elevation rotor to its upper end and enter the elevation there (negative "
          "values with a leading '-'), then press OK.");
    default:
      return std::nullopt;
  }
}

std::int16_t dialogInt(const QString& text) {
  const QString t = text.trimmed();
  int i = 0;
  bool negative = false;
  // One sign at most is consumed, so "--5" fails in the digit loop and gives 0.
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  if (i >= t.size()) return 0;
  long v = 0;
  for (; i < t.size(); ++i) {
    // isDigit also accepts digits of other scripts, whose codes lie above '9'; they would spoil
    // the subtraction below. A single bad character voids the whole text, so "12a" gives 0, not
    // 12.
    if (!t[i].isDigit() || t[i].unicode() > '9') return 0;
    // The mask keeps v to 28 bits however long the text is, without disturbing the low 16 bits
    // that the result is made from.
    v = (v * 10 + (t[i].unicode() - '0')) & 0xFFFFFFF;
  }
  // Values outside the 16-bit range wrap instead of being clamped: "40000" becomes 40000 - 65536 =
  // -25536. Callers that need a range must check it themselves.
  return static_cast<std::int16_t>(negative ? -v : v);
}

}  // namespace corvan::kestrel::dialogs
