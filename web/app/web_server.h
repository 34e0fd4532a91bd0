// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP server: Qt's HTTP server parses each request, the web service
// answers it, and the engine's feed goes out live over WebSockets to the
// pages that opened one with a ticket.
#pragma once

#include <QAbstractHttpServer>
#include <QWebSocket>

#include <memory>
#include <vector>

#include "core/web_service.h"

namespace corvan::web::app {

class WebServer final : public QAbstractHttpServer {
  Q_OBJECT
 public:
  explicit WebServer(WebService& service, QObject* parent = nullptr);
  ~WebServer() override;

  // Sends each record to every open page.
  void broadcast(const std::vector<shared::FeedRecord>& records);
  std::size_t liveClients() const { return m_sockets.size(); }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  void acceptWebSockets();

  WebService& m_service;
  std::vector<std::unique_ptr<QWebSocket>> m_sockets;
};

// The request as the service takes it.
HttpRequest toServiceRequest(const QHttpServerRequest& request);

}  // namespace corvan::web::app
