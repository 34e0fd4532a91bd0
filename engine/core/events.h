// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's procedure without the window: start-up, timers, menu
// commands, the close and the port's receive notice. The Qt window and the
// headless runner call these from their event loop; tests call them directly.
#pragma once

#include <string_view>

namespace corvan::engine {

struct Engine;

// Start-up after the window exists: [General] and [Station]; the satellite
// named on the command line (upper-cased, looked up by name) is entered at
// once; the own callsign ("Error setting MYCALL"); timer 104; the DDE service.
void startEngine(Engine& engine, std::string_view commandLine);

// WM_TIMER.
void onTimer(Engine& engine, int timerId);

// Timer 104: the receive poll, then the automatic close after `Auto Save`
// without frames or `Inactivity` with nothing left to do.
void onPollTimer(Engine& engine);

// WM_COMMAND (menu and accelerator ids). 118 (Screen Font) is the window's own.
void onCommand(Engine& engine, int commandId);

// WM_CLOSE: the end of the session and the leave-KISS sequence; the window is
// destroyed by timer 111 when the port has closed.
void onClose(Engine& engine);

// The port has input (the readable notice): runs the receive loop unless
// notifications are off.
void onReceiveNotice(Engine& engine);

// WM_DESTROY's part in the engine: the DDE service stops.
void onDestroy(Engine& engine);

}  // namespace corvan::engine
