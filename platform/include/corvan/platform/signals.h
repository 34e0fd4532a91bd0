// SIGTERM and SIGINT end a windowed program as its close (WM_CLOSE) does,
// so that state is handed over and saved as after a close by hand.
#pragma once

#include <functional>

class QObject;

namespace corvan::platform {

// From now on SIGTERM and SIGINT call `close` on the event loop, in the
// thread of `context` (usually the main window), while `context` lives. The
// handler only writes a byte to a socket pair that the loop reads. Call once
// per program; without a socket pair the signals keep their default action.
void closeOnSignals(QObject* context, std::function<void()> close);

}  // namespace corvan::platform
