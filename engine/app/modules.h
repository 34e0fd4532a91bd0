// SPDX-License-Identifier: GPL-3.0-or-later
// The engine modules the program plugs into its Engine: each later module
// (reception, requests, services) adds its hooks object here.
#pragma once

#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros

#include <memory>

namespace corvan::engine::app {

class EngineModules {
 public:
  virtual ~EngineModules() = default;
  // nullptr: the engine's do-nothing defaults.
  virtual ReceptionHooks* reception() { return nullptr; }
  virtual RequestHooks* requests() { return nullptr; }
  virtual ServiceHooks* services() { return nullptr; }
  // Called once the Engine exists (modules that keep a reference to it).
  virtual void attach(Engine&) {}
};

// The program's set of modules (engine/app/modules.cpp).
std::unique_ptr<EngineModules> makeEngineModules();

}  // namespace corvan::engine::app
