// SPDX-License-Identifier: GPL-3.0-or-later
// The program bus: FindWindow / SendMessage / PostMessage between the suite's
// programs.
//
// Each top-level window registers an endpoint (class, title): a UNIX socket in
// the runtime folder. Peers of another user are refused (SO_PEERCRED). Messages
// are dispatched on the owner's Qt event loop, one at a time. sendMessage waits
// for the answer (with a time-out, then 0) and meanwhile serves messages sent
// to the caller's own endpoints, so two programs sending to each other at once
// cannot deadlock. A dead endpoint (socket without a listener) is removed when
// found.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::platform {

constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_TIMECHANGE = 0x001E;
constexpr std::uint32_t WM_USER = 0x0400;

struct BusMessage {
  std::uint32_t msg = 0;
  std::uint32_t wParam = 0;
  std::int32_t lParam = 0;
  std::vector<std::uint8_t> payload;  // data that travels with the message (a posted block's bytes)
};

// The far side's identity as found by findWindow.
struct WindowRef {
  std::string windowClass;
  std::string title;
  std::string socketPath;
  bool operator==(const WindowRef&) const = default;
};

// FindWindow: the first live endpoint with that class (compared exactly) and,
// when title is given, that title (compared exactly). nullopt when none.
std::optional<WindowRef> findWindow(std::string_view windowClass,
                                    std::optional<std::string_view> title = std::nullopt);

// Every live endpoint (for messages to all top-level windows).
std::vector<WindowRef> allWindows();

// SendMessage: delivers and waits up to timeoutMs for the handler's result.
// 0 when the peer is gone, refuses, or does not answer in time.
std::int32_t sendMessage(const WindowRef& to, const BusMessage& message, int timeoutMs = 5000);

// PostMessage: queues the message at the peer and returns at once; false when
// it could not be delivered.
bool postMessage(const WindowRef& to, const BusMessage& message);

// One registered top-level window. The handler runs on the Qt event loop of the
// thread that created the endpoint; its return value is the SendMessage result
// (ignored for posted messages). Destruction unregisters.
class BusEndpoint {
 public:
  using Handler = std::function<std::int32_t(const BusMessage&)>;
  BusEndpoint(std::string windowClass, std::string title, Handler handler);
  ~BusEndpoint();
  BusEndpoint(const BusEndpoint&) = delete;
  BusEndpoint& operator=(const BusEndpoint&) = delete;

  bool isRegistered() const;
  const std::string& windowClass() const;
  const std::string& title() const;
  // A title change re-registers under the new title (SetWindowText).
  bool setTitle(std::string title);
  WindowRef ref() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;  // shared with the socket callbacks
};

}  // namespace corvan::platform
