// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/dialogs/engine_dialogs.h"

#include <QDialog>

#include "app/dialogs/dialog_kit.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/help_topics.h"
#include "app/dialogs/session_dialogs.h"
#include "app/dialogs/setup_dialogs.h"
#include "core/command_ids.h"
#include "requests/upload_status.h"
#include "requests/upload_status.h"

namespace corvan::engine::dialogs {

namespace {
// Fill File keeps its last choice and file number for the program's run.
FillFileMemory& fillFileMemory() {
  static FillFileMemory memory;
  return memory;
}
}  // namespace

std::unique_ptr<QDialog> makeEngineDialog(Engine& engine, QWidget* owner, int dialogId, std::uint32_t number,
                                          std::string_view text) {
  switch (dialogId) {
    case dialog_id::kGeneralSetup: return std::make_unique<GeneralSetupDialog>(engine, owner);
    case dialog_id::kTncSettings: return std::make_unique<TncSettingsDialog>(engine, owner);
    case dialog_id::kBroadcastOptions: return std::make_unique<BroadcastOptionsDialog>(engine, owner);
    case dialog_id::kTemporarySettings: return std::make_unique<TemporarySettingsDialog>(engine, owner);
    case dialog_id::kFillFile: return std::make_unique<FillFileDialog>(engine, fillFileMemory(), owner);
    case dialog_id::kFileInformation: {
      const int slot = static_cast<int>(number);
      if (!fileInformationView(engine, slot)) return nullptr;
      return std::make_unique<FileInformationDialog>(engine, slot, owner);
    }
    case dialog_id::kSetState: {
      const auto line = parseDirectoryLine(text);
      if (!line) return nullptr;
      return std::make_unique<SetStateDialog>(engine, *line, owner);
    }
    case dialog_id::kSelectSatellite: return std::make_unique<SelectSatelliteDialog>(engine, owner);
    case dialog_id::kInformation: return std::make_unique<InformationDialog>(engine, owner);
    case dialog_id::kAbout: return std::make_unique<AboutDialog>(owner);
    default: return nullptr;
  }
}

void openEngineDialog(Engine& engine, QWidget* owner, int dialogId, std::uint32_t number, std::string_view text) {
  // The modeless Upload Status window is the uploader's own.
  if (dialogId == dialog_id::kUploadStatus) return openUploadWindow(engine);
  std::unique_ptr<QDialog> dialog = makeEngineDialog(engine, owner, dialogId, number, text);
  if (!dialog) return;
  // Modal to the main window only, so the help window stays usable.
  dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->exec();
}

bool deliverFileInformation(std::uint32_t wParam, std::int32_t lParam, const std::vector<std::uint8_t>& payload) {
  return FileInformationDialog::deliver(wParam, static_cast<std::uint32_t>(lParam), payload);
}

QString helpPageFor(int context) { return latin1(helpPage(context)); }

}  // namespace corvan::engine::dialogs
