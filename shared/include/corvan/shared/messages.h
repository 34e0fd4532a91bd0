// SPDX-License-Identifier: GPL-3.0-or-later
// Window message numbers between the suite's programs (WM_USER = 0x400).
#pragma once

#include <cstdint>

namespace corvan::shared::messages {

inline constexpr std::uint32_t kWmUser = 0x0400;

// Browser <-> engine: the request table's handle (0 = none).
inline constexpr std::uint32_t kGetRequestTable = kWmUser + 1000;
// Sent by the program about to free the block: take a private copy if using it.
inline constexpr std::uint32_t kReleaseRequestTable = kWmUser + 1001;
// Engine -> browser (posted): a new directory entry; lParam the DirEntryBlock's handle.
inline constexpr std::uint32_t kNewDirEntry = kWmUser + 1002;
// Any program -> browser: lParam = file number whose message file was written.
inline constexpr std::uint32_t kMessageFiled = kWmUser + 1004;
// Browser -> engine: flush the open directory store file.
inline constexpr std::uint32_t kFlushDirectory = kWmUser + 1005;
// Engine -> browser: fill the File Information dialog; wParam dialog, lParam file number.
inline constexpr std::uint32_t kFileInformation = kWmUser + 1006;
// Display program -> browser: lParam = file number of the message deleted.
inline constexpr std::uint32_t kMessageDeleted = kWmUser + 1009;
// Composer -> engine: an upload file was queued.
inline constexpr std::uint32_t kUploadQueued = kWmUser + 1010;
// Outside program -> engine: wParam end-of-queue action, lParam request byte budget.
inline constexpr std::uint32_t kRequestNow = kWmUser + 1012;
// Outside program -> engine: returns the current satellite number (0 = none).
inline constexpr std::uint32_t kCurrentSatellite = kWmUser + 1014;
// Ground-station controller -> engine: change to [Satellite wParam], as the
// Select Satellite dialog does; 1 when the change began, 0 otherwise.
inline constexpr std::uint32_t kChangeSatellite = kWmUser + 1017;

}  // namespace corvan::shared::messages
