// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/upload_status.h"

#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/connected_link.h"
#include "requests/ftl0_upload.h"
#include "requests/upload_queue.h"

namespace corvan::engine {

// Whole-number division throughout: 2000 bytes sent in 20 seconds give a rate of 100, and 366100
// bytes to upload then take 3661 seconds, "01:01:01". At a rate of 0 the average is still set, to
// "0", but the time stays unset, which also avoids dividing by zero.
UploadRateText uploadRateText(std::uint32_t bytesSent, std::uint32_t bytesToUpload, std::uint32_t seconds) {
  UploadRateText out;
  if (seconds == 0) return out;
  const std::uint32_t rate = bytesSent / seconds;
  out.averageCps = std::to_string(rate);
  if (rate == 0) return out;
  const std::uint32_t left = bytesToUpload / rate;
  out.remaining = format("%02u:%02u:%02u", left / 3600, (left / 60) % 60, left % 60);
  return out;
}

void openUploadWindow(Engine& engine) {
  UploadState& u = engine.requestState.upload;
  if (!u.view) {
    engine.sink.status(StatusPane::Upload, "U");
    return;
  }
  engine.sink.status(StatusPane::Upload, "");
  u.view->create();
  u.view->setField(upload_control::kFileName, upperCase(u.fileName));
  u.view->setField(upload_control::kFileSize, std::to_string(u.length));
  u.view->setField(upload_control::kBytesUploaded, std::to_string(u.position));
  u.view->setField(upload_control::kBytesToUpload, std::to_string(u.bytesToUpload));
  // Adds the rate and time only if data is already being sent; otherwise those two fields stay
  // untouched.
  refreshUploadWindow(engine);
}

void refreshUploadWindow(Engine& engine) {
  UploadState& u = engine.requestState.upload;
  // Outside the data phase the rate has no meaning, so the fields keep their last text.
  if (!u.view || !u.view->isOpen() || u.ftl0 != ftl0_state::kSendingData) return;
  const auto text = uploadRateText(u.bytesSent, u.bytesToUpload, engine.now() - u.startTime);
  if (text.averageCps) u.view->setField(upload_control::kAverageCps, *text.averageCps);
  if (text.remaining) u.view->setField(upload_control::kTimeRemaining, *text.remaining);
}

// Only the display changes: the upload state is left alone and the transfer goes on.
void uploadWindowMinimised(Engine& engine) {
  UploadState& u = engine.requestState.upload;
  if (u.view) u.view->destroy();
  engine.sink.status(StatusPane::Upload, "U");
}

void uploadWindowMoved(Engine& engine, int x, int y) {
  engine.settings.uploadXLeft = x;
  engine.settings.uploadYTop = y;
}

// Leaving kSendingData first makes any later refreshUploadWindow return early. The link timers are
// stopped before the DISC goes out and the link state changes.
void abortUpload(Engine& engine) {
  UploadState& u = engine.requestState.upload;
  LinkState& l = engine.requestState.link;
  u.ftl0 = ftl0_state::kAwaitingLogin;
  u.bytesSent = u.bytesToUpload = 0;
  for (int id : {l.t1.id, l.t2.id, l.t3.id}) stopLinkTimer(engine, id);
  if (u.view) u.view->destroy();
  // In AX.25 a DISC command with the poll bit set asks the other station for a final response.
  sendControlFrame(engine, ax25_control::kDisc | ax25_control::kPf, shared::CommandResponse::Command);
  SetLinkState(engine, link_state::kDisconnected);
  // An abort before the connect (timer 107 pending) ends the attempt too.
  engine.timers.kill(timer_id::kUploadStart);
  u.inProgress = false;
  engine.sink.status(StatusPane::Upload, "");
  u.attemptCounter = 3;
}

void uploadWindowPlace(const Engine& engine, int screenWidth, int screenHeight, int& x, int& y) {
  x = engine.settings.uploadXLeft;
  y = engine.settings.uploadYTop;
  // On a screen 640 wide, x = 630 is kept and 631 is beyond. One bad coordinate resets both.
  const bool beyond = (screenWidth > 0 && x > screenWidth - 10) || (screenHeight > 0 && y > screenHeight - 10);
  if (x < 0 || y < 0 || beyond) x = y = 0;
}

}  // namespace corvan::engine
