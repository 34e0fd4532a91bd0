// SPDX-License-Identifier: GPL-3.0-or-later
// The Upload Status window (dialog 12, modeless) as the uploader drives it.
// The Qt program supplies the window; without one (headless, tests) the
// upload pane's "U" is all there is. Control ids of the value fields:
//   101 file name, 102 file size, 103 bytes uploaded, 104 bytes to upload,
//   105 average CPS, 107 approximate time remaining ("%H:%M:%S").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::engine {

struct Engine;

namespace upload_control {
inline constexpr int kFileName = 101;
inline constexpr int kFileSize = 102;
inline constexpr int kBytesUploaded = 103;
inline constexpr int kBytesToUpload = 104;
inline constexpr int kAverageCps = 105;
inline constexpr int kTimeRemaining = 107;
inline constexpr int kAbort = 541;
inline constexpr int kHelp = 542;
}  // namespace upload_control

inline constexpr int kUploadStatusDialog = 12;
inline constexpr int kUploadStatusHelpContext = 209;

class UploadStatusView {
 public:
  virtual ~UploadStatusView() = default;
  // Creates and shows the window at the remembered place (nothing when open).
  virtual void create() = 0;
  // Destroys it (nothing when closed).
  virtual void destroy() = 0;
  virtual bool isOpen() const = 0;
  // New text of a value field.
  virtual void setField(int controlId, std::string_view text) = 0;
};

// The rate and time fields of a refresh: nullopt where they stay as they are
// (under a second since GO; a rate of 0).
struct UploadRateText {
  std::optional<std::string> averageCps;
  std::optional<std::string> remaining;
};
UploadRateText uploadRateText(std::uint32_t bytesSent, std::uint32_t bytesToUpload, std::uint32_t seconds);

// Opens the window (the pane's "U" is cleared) and fills 101-104; without a
// view the pane shows "U".
void openUploadWindow(Engine& engine);
// Refresh after a transmission or a T1 expiry: 105 and 107.
void refreshUploadWindow(Engine& engine);
// The window was minimised: it closes and the pane shows "U".
void uploadWindowMinimised(Engine& engine);
// The window's place was moved to (x, y) of its frame: remembered for
// [TAVO] "Upload xLeft" and "Upload yTop".
void uploadWindowMoved(Engine& engine, int x, int y);
// Abort (541): the upload stops at once, DISC sent, link state 0, the
// attempt counter 3.
void abortUpload(Engine& engine);
// The window's place: the remembered one, or 0,0 when either is negative or
// beyond the screen size minus 10 (screen 0 = unknown, not checked).
void uploadWindowPlace(const Engine& engine, int screenWidth, int screenHeight, int& x, int& y);

}  // namespace corvan::engine
