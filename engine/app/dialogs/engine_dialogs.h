// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's dialogs as the program opens them: the host's openDialog and
// showHelp land here, and the browser's answers to message 2030 are handed
// to the File Information window they belong to.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class QDialog;
class QWidget;

namespace corvan::engine::dialogs {

// Builds dialog `dialogId` over the engine without showing it: Set State
// takes the clicked log line in `text`, File Information the slot in
// `number`. nullptr for a dialog this module does not make (the Upload
// Status window), a free slot or a log line that is no directory line.
std::unique_ptr<QDialog> makeEngineDialog(Engine& engine, QWidget* owner, int dialogId, std::uint32_t number = 0,
                                          std::string_view text = {});

// EngineHost::openDialog: makes the dialog and runs it modally over owner;
// the Upload Status window (12) is opened by the uploader, modeless.
void openEngineDialog(Engine& engine, QWidget* owner, int dialogId, std::uint32_t number = 0,
                      std::string_view text = {});

// The browser's File Information answer (message 2030: wParam the dialog's
// handle, lParam the file number, the texts as payload). True when an open
// window took it.
bool deliverFileInformation(std::uint32_t wParam, std::int32_t lParam, const std::vector<std::uint8_t>& payload);

// The help page of a context (for platform::HelpWindow::showContext).
QString helpPageFor(int context);

}  // namespace corvan::engine::dialogs
