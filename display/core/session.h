// SPDX-License-Identifier: GPL-3.0-or-later
// Texts the window makes from its start arguments: titles, the addressing
// lines above the message, the reply command line, the print job's name.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "core/start_args.h"

namespace corvan::display {

// "Lectern [%s:%lX]": satellite and file number in upper-case hexadecimal.
std::string windowTitle(const StartArgs& a);

// "Cabinet [%s]": the browser window of the satellite.
std::string browserTitle(const std::string& satellite);

// The five label lines: "To:", "From:", "Title:", "Keywords:", "Satellite:"
// with the destination, source, title, keywords and satellite name.
std::array<std::pair<std::string, std::string>, 5> headerLines(const StartArgs& a);

// The composer's command line for a reply: "QUILL.EXE D~%s\nS~%s\nT~%s\nF~%s"
// with the source, satellite, title and message path, the path made absolute.
std::string replyCommandLine(const StartArgs& a);

// "Lectern [%s:%lu]": satellite and file number in decimal.
std::string printJobName(const StartArgs& a);

// The PDF written when there is no printer: "LECTERN-%lX.PDF".
std::string pdfFileName(const StartArgs& a);

}  // namespace corvan::display
