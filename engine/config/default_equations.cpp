// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/default_equations.h"

#include <cctype>
#include <cstdint>
#include <span>

#include <corvan/platform/paths.h>
#include <corvan/shared/atomic_file.h>

namespace corvan::engine {

namespace fs = std::filesystem;

namespace {

// The callsign as an equation value: the call without its SSID, letters and
// digits only (the set-up accepts nothing else, and a quote or a brace would
// end the value or the body).
std::string plainCall(std::string_view callsign) {
  // Composes a starter TAVO.EQN and writes it where none exists. The text is joined in file order:
  // a title, the syntax notes, the PRIORITY section with the station's call put in, then the fixed
  // sections. The same cleaned call decides whether a file can be written at all and goes into the
  // text, so both must keep using this helper.
  std::string call;
  // "n0call-7" is cut at the dash and gives "N0CALL"; without a dash find returns npos and substr
  // keeps the whole call.
  for (char c : callsign.substr(0, callsign.find('-')))
    if (std::isalnum(static_cast<unsigned char>(c))) call.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return call;
}

// This prose goes into the file as it stands, and readEquationText takes an opening square bracket
// as the start of a section name. Keep such brackets out of it; round ones are passed over.
constexpr std::string_view kSyntax = R"(
The engine reads this file each time a satellite is selected: first from the
satellite directory, else from the Corvan directory. Every text outside a
section is ignored, so lines like these may say anything that does not use
square brackets or an opening brace.

Six sections may appear, once each, tried in this order for every new
directory entry: PRIORITY, AUTO, AUTO1, AUTO2, AUTO3, NEVER. The first one
whose body holds gives the entry its status; an entry matching none is GRAB.
Entries addressed to your own callsign are always MINE and never reach them.

A body is a list of terms in braces. A term is a field name, white space,
an operator, a value:
  fields     FILESIZE and FILETYPE take numbers;
             SOURCE, DESTINATION, TITLE and KEYWORDS take text
  operators  =   equal, or for text: contains
             >   greater than      <   less than
             !=  not equal, or for text: does not contain
  values     a number, one word, or a text in double quotes
Terms join with & (and) and | (or), strictly from left to right, so
A & B | C means (A and B) or C. Round brackets group terms.
FILESIZE must be compared with a number other than 0.
)";

// Sections overlap, and the order given in the syntax notes decides: a type 0 file of 5000 bytes
// to ALL fits both AUTO and AUTO3 and gets AUTO.
constexpr std::string_view kAfterPriority = R"(
Short messages and bulletins to everybody.
[AUTO]
{ ( DESTINATION = ALL | DESTINATION = QST ) & FILESIZE < 8000 }

Anything about the satellites themselves.
[AUTO1]
{ TITLE = "AMSAT" | KEYWORDS = "AMSAT" | TITLE = "KEPS" }

Middle-sized text files.
[AUTO3]
{ FILETYPE = 0 & FILESIZE < 30000 }

Big files and the satellite's own logs are left alone.
[NEVER]
{ FILESIZE > 200000 | FILETYPE > 199 }
)";

}  // namespace

std::string defaultEquationText(std::string_view callsign) {
  const std::string call = plainCall(callsign);
  std::string text = "TAVO selection equations of " + call + " - a starting point for your own.\n";
  text += kSyntax;
  // For text, = means contains, so "N0CALL" also finds mail addressed to N0CALL-7; a value with
  // the SSID would miss mail to the plain call.
  text += "\nMail to " + call +
          ", also while the station's callsign carries an SSID, and the\n"
          "Keplerian elements, both formats: fetch them first.\n"
          "[PRIORITY]\n"
          "{ DESTINATION = \"" + call + "\" | FILETYPE = 8 | FILETYPE = 9 }\n";
  text += kAfterPriority;
  return text;
}

EquationFileWrite writeDefaultEquations(const fs::path& folder, std::string_view callsign) {
  // Tested before the folder is looked at: a callsign without a letter or digit ahead of its dash
  // would leave the PRIORITY section with no address to match.
  if (plainCall(callsign).empty()) return EquationFileWrite::Failed;
  if (platform::findNoCase(folder, "TAVO.EQN")) return EquationFileWrite::KeptExisting;
  const std::string text = defaultEquationText(callsign);
  // The span takes its length from the string, so no terminating zero reaches the file.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (!shared::writeFileAtomically(folder / "TAVO.EQN", std::span(bytes, text.size())))
    return EquationFileWrite::Failed;
  return EquationFileWrite::Written;
}

}  // namespace corvan::engine
