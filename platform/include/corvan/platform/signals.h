// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM and SIGINT end a windowed program as its close (WM_CLOSE) does,
// so that state is handed over and saved as after a close by hand.
#pragma once

#include <functional>

class QObject;

namespace corvan::platform {

// Catches SIGTERM and SIGINT from now on: each signal becomes a byte on a
// socket pair, kept until closeOnSignals hands it to the event loop. Call it
// first thing in main, before the program can be seen on the bus, so that a
// signal during start-up is not fatal. Idempotent.
void catchCloseSignals();

// From now on SIGTERM and SIGINT (also one caught earlier) call `close` on
// the event loop, in the thread of `context` (usually the main window), while
// `context` lives. Catches the signals first if catchCloseSignals was not
// called. Call once per program; without a socket pair the signals keep
// their default action.
void closeOnSignals(QObject* context, std::function<void()> close);

}  // namespace corvan::platform
