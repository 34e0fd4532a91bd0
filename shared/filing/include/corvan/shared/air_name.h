// SPDX-License-Identifier: GPL-3.0-or-later
// Names from the air. A file's name in its header was chosen by whoever
// uploaded it; before it names a file of this station it passes this one
// rule, in every program that turns it into a path. It must be one plain
// component that cannot take any of the station's own names or kinds
// (engine state, upload queue, logs, settings, programs), in any case;
// otherwise the file lands under a name derived from its file number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvan::shared {

// Longest name from the air that is used as it stands.
inline constexpr std::size_t kMaxAirNameChars = 64;

enum class AirNameVerdict {
  Plain,        // usable as it stands
  Empty,        // no name at all
  NotPlain,     // a slash or backslash, "..", a control byte, a '~', a leading '.' or '-'
  TooLong,      // above kMaxAirNameChars
  SuiteName,    // one of the station's own names or kinds
  OtherNumber,  // named like the files of another file number ("1B0.GIF" for file 1A2)
};

// The verdict on a name for the file with this number. Case does not
// matter: "tavo.inf" is TAVO.INF.
AirNameVerdict checkAirName(std::string_view name, std::uint32_t fileNumber);

// Whether the name is one of the suite's own: TAVO*, CABINET*, CORVAN*, a
// program's or a wrapper's name (with any extension), or a name with one of
// the suite's kinds among its extensions (*.OUT, *.INF, *.DL*, *.MSG ...).
bool isSuiteName(std::string_view name);

// The safe name for a file: its number in upper-case hexadecimal, with the
// name's last extension when that is short, plain and not one of the
// suite's kinds ("PIC1.GIF" of file 1A2 -> "1A2.GIF", "TAVO.INF" -> "1A2").
std::string derivedName(std::uint32_t fileNumber, std::string_view name);

// The name a received file is filed under: the name itself when it is
// plain, else the derived one, with the verdict that decided.
struct LandingName {
  std::string name;
  AirNameVerdict verdict = AirNameVerdict::Plain;
  bool renamed() const { return verdict != AirNameVerdict::Plain; }
};
LandingName landingName(std::uint32_t fileNumber, std::string_view airName);

// Why a name was not used, for the operator: "the name \"TAVO.INF\" is one
// of the station's own". Control bytes of the name are shown as '?'.
std::string airNameReason(AirNameVerdict verdict, std::string_view name);

// The file number in upper-case hexadecimal ("%lX").
std::string hexNumber(std::uint32_t fileNumber);

}  // namespace corvan::shared
