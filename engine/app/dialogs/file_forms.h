// SPDX-License-Identifier: GPL-3.0-or-later
// What the three file dialogs (Fill File, File Information, Set State) show
// and what their OK does, without a window. They act on the shared request
// table, the download slots and the fill requests of the running engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::engine {
struct Engine;
}

namespace corvan::engine::dialogs {

// sscanf("%lX") of an edit text: blanks, then hexadecimal digits (either
// case, an optional 0x). nullopt when no digit comes; digits past eight are
// not taken.
std::optional<std::uint32_t> hexNumber(std::string_view text);

// "%lX" of a file number.
std::string hexText(std::uint32_t fileNumber);

// The immediate requests the file dialogs send: the fill policy's
// RequestFileFill and RequestDirectoryFill unless a test puts its own in.
class FillRequests {
 public:
  virtual ~FillRequests() = default;
  virtual void requestFile(Engine& engine, std::uint32_t fileNumber);
  virtual void requestDirectory(Engine& engine);
};
FillRequests& fillPolicyRequests();

// ---- Fill File (dialog 2) ----

// What the dialog remembers between openings for the program's run.
struct FillFileMemory {
  bool fillDirectory = false;  // the last choice: 105 "Fill Directory", else 104 "Fill File"
  std::uint32_t lastFile = 0;  // the last file number filled (0: none yet)
};

struct FillFileForm {
  bool fillDirectory = false;  // 105 checked (else 104)
  std::string fileNumber;      // 103, hexadecimal, 8 characters
  bool autoOverride = false;   // 108
};

// Every file of the request table with a wanted status (5..10), in table order.
std::vector<std::uint32_t> wantedFiles(Engine& engine);
// The last choice and file number; "Auto Override" as the directory lock stands.
FillFileForm fillFileForm(const Engine& engine, const FillFileMemory& memory);
// OK: the directory lock follows "Auto Override"; a file not yet wanted is
// raised to AUTO3 ("File %lX set for AUTO", or the dark red "Error. File %lX
// already downloaded." when the table keeps it DOWNLOADED) and its request
// goes out at once whatever its state; or the directory request goes out.
// File number 0 sends nothing.
void applyFillFile(Engine& engine, FillFileMemory& memory, const FillFileForm& form,
                   FillRequests& requests = fillPolicyRequests());

// ---- File Information (dialog 14) ----

// Status radio buttons.
inline constexpr int kInfoNever = 106;
inline constexpr int kInfoGrab = 135;
inline constexpr int kInfoAuto = 112;
inline constexpr int kInfoPriority = 107;

struct FileInformationView {
  std::uint32_t fileNumber = 0;
  std::string fileNumberText;  // 100 "%lX"
  std::string fileSize;        // 101 "%lu"
  std::string percent;         // 102 "%d"
  std::string holes;           // 103 "%d"
  int statusButton = 0;        // the radio preset from the file's status, 0 = none
};

// The slot's download (0..9); nullopt when the slot is free.
std::optional<FileInformationView> fileInformationView(Engine& engine, int slot);

enum class FileInformationOutcome { Applied, SlotClosed };

// OK for the file that was in `slot` when the dialog opened. SlotClosed (and
// nothing done) when the slot no longer holds it. Otherwise an immediate
// request when asked, then the chosen status: Priority 9 unless 9 or 10,
// Auto 8 unless 5..8, Grab 4 unless 4, Never 1 with the download dropped
// ("%lX.ACT" and "%lX.HOL" deleted, "File %lX deleted", the slot freed).
FileInformationOutcome applyFileInformation(Engine& engine, int slot, std::uint32_t fileNumber, int statusButton,
                                            bool immediateFill, FillRequests& requests = fillPolicyRequests());

inline constexpr std::string_view kSlotClosedCaption = "TAVO";
inline constexpr std::string_view kSlotClosedText =
    "The file you are viewing has been closed since you opened this window. No action will be taken\n";

// The browser's answer to message 2030: per text a 16-bit control id (low
// byte first), a length byte and that many bytes. Entries cut short end the
// list; only the controls the browser may fill (101, 120..123) are taken.
std::vector<std::pair<int, std::string>> decodeFileInformationTexts(const std::vector<std::uint8_t>& payload);

// ---- Set State (dialog 8) ----

// Status radio buttons.
inline constexpr int kStatePriority = 101;
inline constexpr int kStateAuto = 102;
inline constexpr int kStateGrab = 106;
inline constexpr int kStateNever = 107;

// A directory line of the message log, "%8lX %c T:%-10s F:%-10s %s".
struct DirectoryLine {
  std::uint32_t fileNumber = 0;
  std::string to;     // 108
  std::string from;   // 109
  std::string title;  // 110
};
// nullopt unless 'T' is at column 11, 'F' at column 24 and the number is not 0.
std::optional<DirectoryLine> parseDirectoryLine(std::string_view line);
// "File %lX".
std::string setStateTitle(std::uint32_t fileNumber);
// The preset: NEVER 107, GRAB or no record 106, AUTO 102, PRIORITY and MINE
// 101; 0 for the other states.
int setStatePreset(Engine& engine, std::uint32_t fileNumber);
// OK: 101 -> 9, 102 -> 8, 106 -> 4, 107 -> 1, none checked -> 0.
void applySetState(Engine& engine, std::uint32_t fileNumber, int statusButton);

}  // namespace corvan::engine::dialogs
