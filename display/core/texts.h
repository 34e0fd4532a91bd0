// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fixed texts, captions, window names and command ids.
#pragma once

namespace corvan::display {

inline constexpr const char* kWindowClass = "Lectern";
inline constexpr const char* kCaption = "Lectern";
inline constexpr const char* kFileNotFound = "File not found.";
inline constexpr const char* kFileTooLarge = "Filesize is too large for Lectern to load.";
inline constexpr const char* kWarningCaption = "WARNING";
inline constexpr const char* kNoInputFile = "Unable to open INPUT file";
inline constexpr const char* kNoOutputFile = "Unable to open OUTPUT file";
inline constexpr const char* kPrintErrorCaption = "Print Error";
inline constexpr const char* kNoPrinter = "Error getting HDC";
inline constexpr const char* kNoTextBuffer = "Error reading text buffer";

inline constexpr const char* kBrowserClass = "Cabinet";

// Largest message the window takes, in bytes.
inline constexpr long long kMaxMessageBytes = 64000;

namespace cmd {
inline constexpr int kClose = 101;
inline constexpr int kReply = 102;
inline constexpr int kDelete = 103;
inline constexpr int kPrint = 104;
inline constexpr int kSaveAs = 105;
inline constexpr int kFont = 106;
inline constexpr int kCopy = 107;
inline constexpr int kPrinterSetup = 108;
inline constexpr int kToolbarId = 43;
inline constexpr int kEditId = 100;  // our id for the text view (the window's only edit control)
}  // namespace cmd

}  // namespace corvan::display
