// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/pool_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <corvan/shared/ax25_address.h>
#include <corvan/shared/pool_payload.h>

#include "config/network_checks.h"
#include "core/engine.h"
#include "link/retry_backoff.h"

namespace corvan::engine {

// Holds one MQTT connection to the broker and moves frames both ways, on the engine's event loop
// and without a network thread. start() prepares the client; tick() then drives name lookup,
// connecting, keepalive and retries, while onReadable and onWritable move the bytes. libmosquitto
// reports back through these static functions, called from within its loop steps, which pass each
// event to the PoolClient given as self. A received message ends in takePooledFrame; a frame heard
// on the air comes in through publish(). Once stop() has run, no retry is scheduled.
struct PoolClientCallbacks {
  static void connected(mosquitto*, void* self, int rc, int, const mosquitto_property*) {
    static_cast<PoolClient*>(self)->onConnected(rc);
  }
  static void disconnected(mosquitto*, void* self, int rc) { static_cast<PoolClient*>(self)->onDisconnected(rc); }
  static void message(mosquitto*, void* self, const mosquitto_message* m) {
    if (m != nullptr) static_cast<PoolClient*>(self)->onMessage(*m);
  }
  static void subscribed(mosquitto*, void* self, int, int count, const int* granted) {
    static_cast<PoolClient*>(self)->onSubscribed(count, granted);
  }
  static void published(mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
    static_cast<PoolClient*>(self)->onPublished(mid, reason);
  }
};

namespace {

void initLibraryOnce() {
  // The library's setup is for the whole process and must come before the first mosquitto_new,
  // however many clients are made.
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// A refusal in words an operator can act on (MQTT 5 reason codes, and the
// 3.1.1 ones a bridge may pass on).
std::string refusalText(int reason) {
  switch (reason) {
    case 4:
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD: return "bad username or password";
    case 5:
    case MQTT_RC_NOT_AUTHORIZED: return "not authorised";
    default: return mosquitto_reason_string(reason);
  }
}

// Why a connection could not be made or went, from libmosquitto's result.
std::string connectionError(int rc) {
  // errno holds only until the next call that sets it, so this must be asked directly after the
  // step that failed.
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  // The broker's certificate did not check out (or the handshake failed).
  if (rc == MOSQ_ERR_TLS) return "TLS refused: see [Network] CA File";
  return mosquitto_strerror(rc);
}

constexpr const char* kWorkingAlone = "Network: working alone, trying again 1 s to 60 s apart.";

// A callsign becomes one level of a topic. A slash would split it into two, and + or # would be
// wildcards in a subscription. The cast keeps bytes from 0x80 up from counting as negative, and so
// as control characters.
bool isTopicWord(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) <= 0x20) return false;
  return true;
}

}  // namespace

PoolClient::PoolClient(Engine& engine) : m_engine(engine) {}

PoolClient::~PoolClient() {
  // Says goodbye and takes the outlet pointer out of the engine before the client behind it is
  // destroyed.
  stop();
  if (m_mosq) mosquitto_destroy(m_mosq);
}

std::string PoolClient::brokerText() const {
  return (m_address.tls ? "mqtts://" : "mqtt://") + m_address.host + ":" + std::to_string(m_address.port);
}

bool PoolClient::start() {
  // A copy: the topic root, Listen and Share as this client sees them stay as they were at
  // start().
  m_settings = m_engine.settings.network;
  const auto address = parseBrokerUrl(m_settings.broker);
  if (!address) return false;
  m_address = *address;
  initLibraryOnce();

  // A broker drops the older of two connections with the same client id. The process id keeps two
  // programs under one callsign from throwing each other off in turn.
  const std::string id = "corvan-" + shared::addressText(m_engine.ax25.own) + "-" + std::to_string(::getpid());
  m_mosq = mosquitto_new(id.c_str(), true, this);
  if (m_mosq == nullptr) {
    m_engine.log(kRed, "Network: no broker client: " + std::string(std::strerror(errno)));
    return false;
  }
  // Version 5 is needed for the no-local subscription and for the reason code in the answer to a
  // publish.
  mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  if (!m_settings.username.empty()) {
    std::string password;
    if (!m_settings.passwordFile.empty()) {
      auto read = readPasswordFile(m_settings.passwordFile);
      if (!read) {
        m_engine.log(kRed, "Network: [Network] Password File " + m_settings.passwordFile + " cannot be read");
        return false;
      }
      password = std::move(*read);
    }
    // Without a Password File the username goes alone, with no password at all instead of an empty
    // one.
    mosquitto_username_pw_set(m_mosq, m_settings.username.c_str(),
                              m_settings.passwordFile.empty() ? nullptr : password.c_str());
    // libmosquitto keeps its own copy.
    std::fill(password.begin(), password.end(), '\0');
  }
  if (m_address.tls) {
    const char* ca = m_settings.caFile.empty() ? nullptr : m_settings.caFile.c_str();
    // With no CA File set, the system's certificate directory is used.
    const char* caPath = ca == nullptr ? "/etc/ssl/certs" : nullptr;
    const char* cert = m_settings.certificateFile.empty() ? nullptr : m_settings.certificateFile.c_str();
    const char* key = m_settings.keyFile.empty() ? nullptr : m_settings.keyFile.c_str();
    int rc = mosquitto_tls_set(m_mosq, ca, caPath, cert, key, nullptr);
    // The broker's certificate must chain to the CA and name the host.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(m_mosq, 1, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(m_mosq, false);
    // Any step that fails ends the start, so a broker given as mqtts is never spoken to without
    // TLS.
    if (rc != MOSQ_ERR_SUCCESS) {
      m_engine.log(kRed, "Network: TLS cannot be set up: " + std::string(mosquitto_strerror(rc)));
      return false;
    }
  }
  mosquitto_connect_v5_callback_set(m_mosq, &PoolClientCallbacks::connected);
  mosquitto_disconnect_callback_set(m_mosq, &PoolClientCallbacks::disconnected);
  mosquitto_message_callback_set(m_mosq, &PoolClientCallbacks::message);
  mosquitto_subscribe_callback_set(m_mosq, &PoolClientCallbacks::subscribed);
  mosquitto_publish_v5_callback_set(m_mosq, &PoolClientCallbacks::published);

  // Set only after the steps that can fail, so a start that returned false leaves no outlet behind
  // in the engine.
  m_engine.pool.outlet = this;
  m_engine.pool.link = PoolLink::Retrying;
  m_engine.log(kBlack, "Network: connecting to " + brokerText());
  connectNow();
  return true;
}

void PoolClient::stop() {
  // Comes before the early return, so the engine lets go of this object in any case.
  if (m_engine.pool.outlet == this) m_engine.pool.outlet = nullptr;
  if (!m_mosq || m_stopping) return;
  // Set before disconnecting: onDisconnected may be called from within, and must then neither log
  // a loss nor plan a retry.
  m_stopping = true;
  if (m_connected) {
    mosquitto_disconnect(m_mosq);
    // The event loop gets no socket from here on, so what is still queued has this one chance to
    // go out.
    mosquitto_loop_write(m_mosq, 1);
  }
  m_connected = false;
  m_engine.pool.link = PoolLink::Off;
  m_engine.log(kBlack, poolSummary(m_engine));
}

int PoolClient::socket() const { return m_mosq && !m_stopping ? mosquitto_socket(m_mosq) : -1; }
bool PoolClient::wantsWrite() const { return m_mosq && !m_stopping && mosquitto_want_write(m_mosq); }

void PoolClient::onReadable() {
  if (socket() >= 0) afterLoop(mosquitto_loop_read(m_mosq, 1));
}

void PoolClient::onWritable() {
  if (socket() >= 0) afterLoop(mosquitto_loop_write(m_mosq, 1));
}

void PoolClient::afterLoop(int rc) {
  // A TLS handshake that fails closes the socket without a disconnect
  // callback: without this the station would wait for nothing.
  if (rc != MOSQ_ERR_SUCCESS && !m_stopping && socket() < 0 && m_retryAtMs == 0) onDisconnected(rc);
}

void PoolClient::tick() {
  if (!m_mosq || m_stopping) return;
  if (socket() >= 0) {
    // libmosquitto moves a TLS handshake on only from its read step, and the
    // first step waits for the socket to connect, not for bytes to read.
    if (!m_connected && m_address.tls) afterLoop(mosquitto_loop_read(m_mosq, 1));
    if (socket() < 0) return;
    // Sends the keepalive pings and notices a broker that no longer answers them, so it has to run
    // regularly.
    mosquitto_loop_misc(m_mosq);
    // Asked on each tick, as a change of satellite is not announced to this client.
    if (m_connected) followSatellite();
    return;
  }
  switch (m_lookup.poll()) {
    case NameLookup::State::Pending: return;
    case NameLookup::State::Found:
      // Back to Idle first: if connecting fails at once, the next tick must wait for the retry
      // time and not find the same answer again.
      m_lookup.reset();
      connectToBroker();
      return;
    case NameLookup::State::Failed:
      cannotReach(m_lookup.error());
      // Left at Failed, the lookup would be reported on each tick and push the retry time ahead of
      // the clock for ever.
      m_lookup.reset();
      return;
    case NameLookup::State::Idle: break;
  }
  if (m_retryAtMs != 0 && m_engine.clock.nowMs() >= m_retryAtMs) connectNow();
}

void PoolClient::connectNow() {
  // 0 means no retry is due; it lets afterLoop recognise a failure of this new attempt.
  m_retryAtMs = 0;
  if (NameLookup::isAddress(m_address.host)) {
    connectToBroker();
    return;
  }
  // libmosquitto looks the name up again, on the loop: by then the resolver
  // has just answered.
  m_lookup.start(m_address.host);
  // A lookup that cannot even be started is handled here, without waiting for a tick.
  if (m_lookup.poll() == NameLookup::State::Failed) {
    cannotReach(m_lookup.error());
    m_lookup.reset();
  }
}

void PoolClient::connectToBroker() {
  // The first call gives libmosquitto host, port and keepalive; later ones reuse them.
  const int rc = m_started ? mosquitto_reconnect_async(m_mosq)
                           : mosquitto_connect_async(m_mosq, m_address.host.c_str(), m_address.port,
                                                     kPoolKeepAliveSeconds);
  // The attempt did not get under way, so m_started is not set by it and a first connection is
  // tried again with its full parameters.
  if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_NOMEM) {
    cannotReach(mosquitto_strerror(rc));
    return;
  }
  m_started = true;
  // Success only means that connecting has begun; onConnected reports the broker's answer.
  if (rc != MOSQ_ERR_SUCCESS) cannotReach(connectionError(rc));
}

void PoolClient::cannotReach(const std::string& why) {
  m_engine.pool.link = PoolLink::Retrying;
  // An outage is logged once, however many attempts it takes; onConnected clears the mark.
  if (!m_saidAway) {
    m_engine.log(kDarkRed, "Network: " + brokerText() + " cannot be reached (" + why + ").");
    m_engine.log(kDarkRed, kWorkingAlone);
    m_saidAway = true;
  }
  scheduleRetry();
}

void PoolClient::scheduleRetry() {
  // Each delay follows from the one before, and a connection made sets it back to 0, so a new
  // outage starts again with the first step.
  m_retryDelayMs = nextRetryDelayMs(m_retryDelayMs);
  m_retryAtMs = m_engine.clock.nowMs() + m_retryDelayMs;
}

void PoolClient::onConnected(int reason) {
  if (reason != 0) {
    // The broker closes the connection after this: onDisconnected retries.
    if (reason != m_lastRefusal) {
      m_engine.log(kRed, "Network: " + brokerText() + " refuses this station: " + refusalText(reason) + ".");
      m_engine.log(kRed, "Network: see [Network] Username and Password File, and the broker's users.");
    }
    m_lastRefusal = reason;
    m_saidAway = true;
    return;
  }
  m_connected = true;
  m_lastRefusal = 0;
  m_retryDelayMs = 0;
  m_engine.pool.link = PoolLink::Up;
  m_engine.log(kBlack, "Network: " + brokerText() + (m_saidAway ? " is back." : " is connected."));
  m_saidAway = false;
  // The session is a clean one, so the broker knows no subscription of ours. An empty topic makes
  // followSatellite subscribe anew, and the probe is due again because the broker's rights may
  // have changed.
  m_topic.clear();
  m_probeSent = false;
  m_probeMid = -1;
  followSatellite();
}

void PoolClient::onDisconnected(int rc) {
  // Kept before the flag is cleared: it tells a lost connection from one that was never accepted.
  const bool wasConnected = m_connected;
  m_connected = false;
  m_topic.clear();
  if (m_stopping) return;
  if (wasConnected) {
    m_engine.log(kDarkRed, "Network: " + brokerText() + " has gone away.");
    m_engine.log(kDarkRed, kWorkingAlone);
    m_saidAway = true;
    m_engine.pool.link = PoolLink::Retrying;
    scheduleRetry();
    return;
  }
  // onConnected has already logged the refusal, so only the retry is left to do.
  if (m_lastRefusal != 0) {
    m_engine.pool.link = PoolLink::Retrying;
    scheduleRetry();
    return;
  }
  cannotReach(connectionError(rc));
}

void PoolClient::followSatellite() {
  if (!m_settings.listen) return;
  // Without an open session the wanted topic is empty, which ends the old subscription and starts
  // none.
  const std::string call = m_engine.core.sessionOpen ? shared::addressText(m_engine.ax25.broadcast) : std::string();
  const std::string wanted = isTopicWord(call) ? poolTopic(m_settings.topicRoot, call) : std::string();
  if (wanted == m_topic) return;
  if (!m_topic.empty()) mosquitto_unsubscribe(m_mosq, nullptr, m_topic.c_str());
  // Stored before subscribing, so a subscription that fails is logged once and not on each tick.
  m_topic = wanted;
  if (m_topic.empty()) return;
  // No-local keeps the broker from sending back what this connection published itself.
  const int rc = mosquitto_subscribe_v5(m_mosq, nullptr, m_topic.c_str(), 0, MQTT_SUB_OPT_NO_LOCAL, nullptr);
  if (rc != MOSQ_ERR_SUCCESS)
    m_engine.log(kRed, "Network: cannot listen on " + m_topic + ": " + mosquitto_strerror(rc));
}

void PoolClient::onSubscribed(int count, const int* granted) {
  for (int i = 0; i < count; ++i)
    if (granted[i] >= 0x80)
      m_engine.log(kRed, "Network: listening on " + m_topic + " refused: " + refusalText(granted[i]) + ".");
}

void PoolClient::onPublished(int mid, int reason) {
  // Frames after the probe are reported here too, under other ids, and say nothing about the right
  // to publish.
  if (mid != m_probeMid) return;
  m_probeMid = -1;
  const bool refused = reason >= 0x80;
  // m_publishRefused outlives a reconnect, so a broker that refuses the next probe as well is not
  // logged again, and one that accepts it clears the mark.
  if (refused && !m_publishRefused) {
    m_engine.log(kRed, "Network: sharing on " +
                           poolTopic(m_settings.topicRoot, shared::addressText(m_engine.ax25.broadcast)) +
                           " refused: " + refusalText(reason) + ".");
    m_engine.log(kRed, "Network: a station that only listens sets [Network] Share=0.");
  }
  m_publishRefused = refused;
}

void PoolClient::onMessage(const mosquitto_message& m) {
  PoolState& p = m_engine.pool;
  // Still on its way from the satellite worked before a switch.
  if (m.topic == nullptr || m_topic != m.topic) return;
  if (m.payloadlen < 0 || static_cast<std::size_t>(m.payloadlen) > shared::kPoolPayloadMax) {
    ++p.dropped;
    return;
  }
  const auto payload = shared::decodePoolPayload(
      std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(m.payload), static_cast<std::size_t>(m.payloadlen)));
  if (!payload) {
    ++p.dropped;
    return;
  }
  // The result is not needed: takePooledFrame keeps the counts itself.
  takePooledFrame(m_engine, payload->frame, payload->receiver, payload->heardUtc);
}

void PoolClient::publish(std::span<const std::uint8_t> frame, std::uint32_t heardUtc) {
  // Nothing waits for a broker that is away, or one that does not take what
  // was sent before (its bytes still queued): a late frame helps nobody, and
  // the queue would grow without end.
  if (!m_connected || !m_settings.share || mosquitto_want_write(m_mosq)) return;
  const std::string call = shared::addressText(m_engine.ax25.broadcast);
  if (!isTopicWord(call)) return;
  const auto payload = shared::encodePoolPayload(shared::addressText(m_engine.ax25.own), heardUtc, frame);
  if (payload.empty()) return;
  const std::string topic = poolTopic(m_settings.topicRoot, call);
  // The first frame of a connection goes with quality of service 1, as only then does the broker
  // answer. If the answer is 0x87, onPublished sets m_publishRefused and later frames stop below;
  // until it comes, they go out with 0 and no answer.
  if (!m_probeSent) {
    // Should the connection go before the answer, this one frame is sent
    // again on the next: the others take it or drop it as a repeat.
    m_probeSent = true;
    if (mosquitto_publish(m_mosq, &m_probeMid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                          false) == MOSQ_ERR_SUCCESS)
      ++m_engine.pool.published;
    return;
  }
  // A refusal stands for the connection: nothing is sent in vain.
  if (m_publishRefused) return;
  // Not retained, so a station that subscribes later is not handed an old frame.
  if (mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false) ==
      MOSQ_ERR_SUCCESS)
    ++m_engine.pool.published;
}

}  // namespace corvan::engine
