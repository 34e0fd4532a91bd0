// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/web_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

#include <algorithm>

namespace corvan::web::app {

namespace {

// Turns each parsed HTTP request into the plain HttpRequest the web service takes, and writes the
// service's answer back through a Qt responder. An upgrade on /live takes another road:
// handleRequest lets it pass, Qt makes a socket of it, and acceptWebSockets keeps that socket once
// its ticket is redeemed. Kept sockets live in m_sockets, which broadcast writes to and the
// disconnected handler shrinks.
QByteArray methodName(QHttpServerRequest::Method m) {
  switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
  }
}

}  // namespace

HttpRequest toServiceRequest(const QHttpServerRequest& request) {
  HttpRequest r;
  r.method = methodName(request.method()).toStdString();
  r.path = request.url().path(QUrl::FullyDecoded).toStdString();
  // try_emplace keeps the first of a repeated parameter: ?page=1&page=2 arrives as page=1.
  for (const auto& [name, value] : request.query().queryItems(QUrl::FullyDecoded))
    r.query.try_emplace(name.toStdString(), value.toStdString());
  // Names go in lower case because HttpRequest::header looks them up that way; of a repeated
  // header the last value stays.
  for (const auto& [name, value] : request.headers()) r.headers[name.toLower().toStdString()] = value.toStdString();
  r.body = request.body().toStdString();
  return r;
}

WebServer::WebServer(WebService& service, QObject* parent) : QAbstractHttpServer(parent), m_service(service) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WebServer::acceptWebSockets);
}

WebServer::~WebServer() = default;

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // Qt hands a WebSocket upgrade on to the socket server only when the
  // handler takes the request and writes nothing: the ticket is checked on
  // the socket it makes.
  if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
      request.url().path() == QStringLiteral("/live"))
    return true;
  const HttpResponse out = m_service.handle(toServiceRequest(request));
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(out.status));
  responder.writeHeader("Content-Type", QByteArray::fromStdString(out.contentType));
  // The length is that of the full body for HEAD too, though the branch below then sends none of
  // it.
  responder.writeHeader("Content-Length", QByteArray::number(static_cast<qsizetype>(out.body.size())));
  for (const auto& [name, value] : out.headers)
    responder.writeHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  if (request.method() != QHttpServerRequest::Method::Head)
    responder.writeBody(out.body.data(), static_cast<qint64>(out.body.size()));
  else
    responder.writeBody("", 0);
  return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void WebServer::acceptWebSockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) continue;
    // The socket's own request carries no CSRF header: a ticket the page
    // fetched over its session stands for it, once.
    const QUrlQuery query(socket->requestUrl());
    const std::string ticket = query.queryItemValue(QStringLiteral("ticket")).toStdString();
    // The path is tested first, so a socket on another path is turned away without its ticket
    // being redeemed.
    if (socket->requestUrl().path() != QStringLiteral("/live") || !m_service.redeemTicket(ticket)) {
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no ticket"));
      // Deletion waits for the event loop; leaving the socket to its unique_ptr would destroy it
      // at once, right after close was called.
      socket.release()->deleteLater();
      continue;
    }
    QWebSocket* raw = socket.get();
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
      const auto it = std::find_if(m_sockets.begin(), m_sockets.end(), [raw](const auto& s) { return s.get() == raw; });
      if (it == m_sockets.end()) return;
      // This runs inside the socket's own signal, so the socket must outlive the call: release
      // leaves a null pointer for erase to drop, and deleteLater destroys the socket afterwards.
      it->release()->deleteLater();
      m_sockets.erase(it);
    });
    // Nothing a page sends is acted on.
    connect(raw, &QWebSocket::textMessageReceived, this, [] {});
    m_sockets.push_back(std::move(socket));
  }
}

void WebServer::broadcast(const std::vector<shared::FeedRecord>& records) {
  for (const auto& r : records) {
    // Each record is turned into JSON once and the same text goes to every socket, in the vector's
    // order.
    const QString text = QString::fromStdString(feedRecordJson(r));
    for (const auto& s : m_sockets) s->sendTextMessage(text);
  }
}

}  // namespace corvan::web::app
