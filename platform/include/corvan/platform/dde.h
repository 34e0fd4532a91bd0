// SPDX-License-Identifier: GPL-3.0-or-later
// A local data-exchange service in place of DDEML: a server offers a service
// name; clients open conversations on a topic, start advise loops on items,
// request and poke data. Data carries a format name ("AX25KISS") where
// Windows used a registered clipboard format.
//
// Each service is a UNIX socket in the runtime folder; one connection is one
// conversation. Peers of another user are refused (SO_PEERCRED). The server
// runs its callback on the Qt event loop of the thread that created it, one
// transaction at a time. Service, topic and item names compare without case,
// format names exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::platform::dde {

enum class Transaction {
  Connect,         // a client asks for a conversation on topic: ack to accept
  ConnectConfirm,  // the conversation exists now (conversation id set)
  Disconnect,      // the client left or the conversation was closed
  AdviseStart,     // the client starts an advise loop on item/format: ack to accept
  AdviseStop,      // the client ends it
  AdviseRequest,   // postAdvise asks for the item's data for one conversation
  Request,         // the client asks for the item's data once
  Poke,            // the client sends data to the item: ack to accept
};

struct Request {
  Transaction type = Transaction::Connect;
  std::uint32_t conversation = 0;  // 0 for Connect
  std::string service;
  std::string topic;
  std::string item;    // empty for Connect/ConnectConfirm/Disconnect
  std::string format;  // empty for Connect/ConnectConfirm/Disconnect
  std::vector<std::uint8_t> data;  // Poke
};

struct Result {
  bool ack = false;                // Connect, AdviseStart, Poke (DDE_FACK)
  std::optional<std::vector<std::uint8_t>> data;  // Request, AdviseRequest; nullopt = no data
};

class Server {
 public:
  using Callback = std::function<Result(const Request&)>;
  // DdeNameService(register). isRegistered() is false when another live
  // server holds the name or the runtime folder is unusable.
  Server(std::string service, Callback callback);
  ~Server();  // disconnects every conversation and unregisters
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool isRegistered() const;
  const std::string& service() const;

  // DdePostAdvise: for every conversation with an advise loop on topic/item,
  // asks the callback (AdviseRequest) and sends the data it returns. Returns
  // how many conversations were sent data.
  int postAdvise(std::string_view topic, std::string_view item);

  // DdeDisconnect of one conversation; false when it is not open.
  bool disconnect(std::uint32_t conversation);
  // The open conversations, oldest first.
  std::vector<std::uint32_t> conversations() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

class Client {
 public:
  using AdviseHandler = std::function<void(const std::string& item, const std::string& format,
                                           const std::vector<std::uint8_t>& data)>;
  Client();
  ~Client();  // disconnects
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // DdeConnect: false when no server offers the service or it refuses the topic.
  bool connect(std::string_view service, std::string_view topic, int timeoutMs = 2000);
  bool isConnected() const;
  void disconnect();

  // XTYP_ADVSTART / XTYP_ADVSTOP; true when the server accepted.
  bool adviseStart(std::string_view item, std::string_view format, int timeoutMs = 2000);
  bool adviseStop(std::string_view item, std::string_view format, int timeoutMs = 2000);
  // XTYP_REQUEST: the data, nullopt when the server has none or does not answer.
  std::optional<std::vector<std::uint8_t>> request(std::string_view item, std::string_view format,
                                                   int timeoutMs = 2000);
  // XTYP_POKE: true when the server acknowledged (DDE_FACK).
  bool poke(std::string_view item, std::string_view format, const std::vector<std::uint8_t>& data,
            int timeoutMs = 2000);

  // Advise data is handed over on the Qt event loop of this thread.
  void setAdviseHandler(AdviseHandler handler);
  // Called when the server ends the conversation.
  void setDisconnectHandler(std::function<void()> handler);

  // Waits up to timeoutMs for the next advise without an event loop (for
  // command-line tools); nullopt on time-out or disconnect. Advises taken this
  // way do not reach the handler.
  struct Advise {
    std::string item, format;
    std::vector<std::uint8_t> data;
  };
  std::optional<Advise> waitForAdvise(int timeoutMs);

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

}  // namespace corvan::platform::dde
