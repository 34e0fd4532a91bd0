// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialogs over the running engine: General Setup (4), TNC
// Settings (31), Broadcast Options (48) and Temporary Settings (41). Each is
// a thin window over its form in setup_forms.h.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <QDialog>

#include "app/dialogs/dialog_kit.h"
#include "app/dialogs/setup_forms.h"

namespace corvan::engine::dialogs {

class GeneralSetupDialog final : public QDialog {
  Q_OBJECT
 public:
  GeneralSetupDialog(Engine& engine, QWidget* parent = nullptr);
  GeneralSetupForm form() const;

 private:
  Engine& m_engine;
};

class TncSettingsDialog final : public QDialog {
  Q_OBJECT
 public:
  TncSettingsDialog(Engine& engine, QWidget* parent = nullptr);
  TncSettingsForm form() const;

 private:
  Engine& m_engine;
};

class BroadcastOptionsDialog final : public QDialog {
  Q_OBJECT
 public:
  BroadcastOptionsDialog(Engine& engine, QWidget* parent = nullptr);
  BroadcastOptionsForm form() const;

 private:
  Engine& m_engine;
  RadioGroup m_fillType;
  RadioGroup m_eoq;
};

class TemporarySettingsDialog final : public QDialog {
  Q_OBJECT
 public:
  TemporarySettingsDialog(Engine& engine, QWidget* parent = nullptr);
  TemporarySettingsForm form() const;

 private:
  void apply();
  void scroll(bool up);

  Engine& m_engine;
  RadioGroup m_uplink;
  RadioGroup m_downlink;
};

// The Help button opens the context through the engine's host.
void connectHelp(QDialog& dialog, Engine& engine, int context);

}  // namespace corvan::engine::dialogs
