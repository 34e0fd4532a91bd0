// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry data-exchange service against a recording server: the KISS
// form of the slot, the transactions a client can make, and when telemetry
// is published.
#include <algorithm>

#include "config/dde_service.h"
#include "services_fixture.h"

namespace corvan::engine::test {
namespace {

using platform::dde::Request;
using platform::dde::Transaction;

// Plays the data-exchange server for the service under test, recording calls instead of talking to
// the platform. The factory gives the port away as a unique_ptr, so a test keeps no pointer to it;
// what the test reads or sets lives in Shared, which the fixture and the port hold jointly and
// which outlives the port.
class FakeServer final : public DdeServerPort {
 public:
  struct Shared {
    bool registered = true;
    int advises = 0;
    std::vector<std::uint32_t> disconnected;
    // The handler the service handed to the factory. Calling it is how a test acts as a client,
    // without a second process.
    std::function<platform::dde::Result(const Request&)> callback;
    std::string service;
  };
  explicit FakeServer(std::shared_ptr<Shared> s) : m_s(std::move(s)) {}
  bool isRegistered() const override { return m_s->registered; }
  // The names are checked here on every advise, so a test that merely counts advises also proves
  // they went to the right topic and item.
  int postAdvise(std::string_view topic, std::string_view item) override {
    EXPECT_EQ(topic, "Receive");
    EXPECT_EQ(item, "TLM");
    ++m_s->advises;
    return 1;
  }
  bool disconnect(std::uint32_t c) override {
    m_s->disconnected.push_back(c);
    return true;
  }

 private:
  std::shared_ptr<Shared> m_s;
};

class DdeServiceTest : public ServicesTest {
 protected:
  // The factory captures a copy of the shared pointer and not the fixture. A further service built
  // from it writes its name and callback into the same Shared, replacing those of the service
  // before.
  DdeServiceTest()
      : server(std::make_shared<FakeServer::Shared>()),
        dde([s = server](std::string service, std::function<platform::dde::Result(const Request&)> cb)
                -> std::unique_ptr<DdeServerPort> {
          s->service = service;
          s->callback = std::move(cb);
          return std::make_unique<FakeServer>(s);
        }) {}
  // The hooks go in before the engine starts, and the run lets it start the service. transact()
  // depends on this: until then the callback is an empty std::function, and calling it would
  // throw.
  void SetUp() override {
    serviceHooks = &withServer;
    startWith(baseIni());
    run(6000);
  }
  platform::dde::Result transact(Transaction t, std::string topic = "Receive", std::string item = "TLM",
                                 Bytes data = {}, std::uint32_t conversation = 7) {
    Request r;
    r.type = t;
    r.conversation = conversation;
    r.service = "Orbiter";
    r.topic = std::move(topic);
    r.item = std::move(item);
    r.format = "AX25KISS";
    r.data = std::move(data);
    return server->callback(r);
  }
  // The confirm carries the conversation number the service remembers; a second call with another
  // number replaces the first.
  void connect(std::uint32_t conversation = 7) {
    transact(Transaction::ConnectConfirm, "Receive", "", {}, conversation);
    transact(Transaction::AdviseStart, "Receive", "TLM", {}, conversation);
  }
  Bytes telemetry(const Bytes& payload) { return ax25Frame("TLM", "SAT1-12", 0xF0, payload); }
  // An answer without data becomes nullopt, which keeps "nothing to hand out" apart from an empty
  // byte string.
  std::optional<Bytes> requested() {
    auto r = transact(Transaction::Request);
    if (!r.data) return std::nullopt;
    return Bytes(r.data->begin(), r.data->end());
  }

  // Declaration order matters: dde captures server, and withServer is built from dde, so they must
  // be initialised in this sequence.
  std::shared_ptr<FakeServer::Shared> server;
  DdeServerFactory dde;
  EngineServices withServer{dde};
};

// C0 and DB are escaped because they have a meaning in the framing; DC and DD standing alone pass
// unchanged. In the fourth case DB, DC, C0, DD becomes DB DD, DC, DB DC, DD. An empty frame still
// gets its opening C0 00 and closing C0.
TEST(TelemetrySlot, KissFormWithEscapes) {
  const struct {
    Bytes frame, slot;
  } cases[] = {
      {{0x01, 0x02}, {0xC0, 0x00, 0x01, 0x02, 0xC0}},
      {{0xC0}, {0xC0, 0x00, 0xDB, 0xDC, 0xC0}},
      {{0xDB}, {0xC0, 0x00, 0xDB, 0xDD, 0xC0}},
      {{0xDB, 0xDC, 0xC0, 0xDD}, {0xC0, 0x00, 0xDB, 0xDD, 0xDC, 0xDB, 0xDC, 0xDD, 0xC0}},
      {{}, {0xC0, 0x00, 0xC0}},
  };
  for (const auto& c : cases) {
    TelemetrySlot slot;
    ASSERT_TRUE(encodeTelemetry(c.frame, slot));
    EXPECT_EQ(Bytes(slot.data().begin(), slot.data().end()), c.slot);
  }
}

TEST(TelemetrySlot, FrameTooLongForTheSlotLeavesTheLastOne) {
  TelemetrySlot slot;
  ASSERT_TRUE(encodeTelemetry(Bytes{0x11}, slot));
  const Bytes last(slot.data().begin(), slot.data().end());

  // 345 plain bytes fill the slot to 347 before the closing FEND.
  EXPECT_TRUE(encodeTelemetry(Bytes(345, 0x41), slot));
  EXPECT_EQ(slot.length, 348u);
  EXPECT_EQ(slot.bytes[347], 0xC0);

  // The long frame has overwritten the slot, so the short one is encoded again to make its content
  // equal to last before the two refusals.
  ASSERT_TRUE(encodeTelemetry(Bytes{0x11}, slot));
  // The limit counts encoded bytes, not frame bytes. This frame also has 345 bytes, but 2 opening
  // bytes, 344 plain ones and a two-byte escape make 348, one more than the 347 allowed before the
  // closing FEND.
  Bytes over(344, 0x41);
  over.push_back(0xC0);  // its escape passes the limit
  EXPECT_FALSE(encodeTelemetry(over, slot));
  EXPECT_FALSE(encodeTelemetry(Bytes(346, 0x41), slot));
  EXPECT_EQ(Bytes(slot.data().begin(), slot.data().end()), last);
}

TEST_F(DdeServiceTest, ServiceIsOrbiterAndAcceptsAnyTopic) {
  EXPECT_EQ(server->service, "Orbiter");
  EXPECT_FALSE(logged("DDE Initialisation failure."));
  const struct {
    const char* service;
    const char* topic;
    bool ack;
  } cases[] = {{"Orbiter", "Receive", true}, {"ORBITER", "System", true}, {"Other", "Receive", false}};
  // Requests are built by hand because transact() always sends the service name Orbiter. The name
  // is matched without regard to case, and the topic is not checked when connecting.
  for (const auto& c : cases) {
    Request r;
    r.type = Transaction::Connect;
    r.service = c.service;
    r.topic = c.topic;
    EXPECT_EQ(server->callback(r).ack, c.ack) << c.service;
  }
  EXPECT_TRUE(transact(Transaction::AdviseStart, "Receive", "ANY").ack);
}

TEST_F(DdeServiceTest, TelemetryGoesToTheSlotOnlyWhileAConversationIsOpen) {
  receive(telemetry({0x01, 0x02}));
  EXPECT_EQ(server->advises, 0);
  EXPECT_FALSE(requested());  // nothing yet

  connect();
  const Bytes first = telemetry({0x03, 0xC0});
  const Bytes second = telemetry({0x04, 0xDB});
  receive(first);
  receive(second);
  EXPECT_EQ(server->advises, 2);
  // Two frames before the client asks: it gets the later one.
  EXPECT_EQ(requested(), kissFrame(second));
  // An advise request reads the same slot as a plain request, and the read just before did not
  // empty it.
  EXPECT_EQ(transact(Transaction::AdviseRequest).data, std::optional<std::vector<std::uint8_t>>(kissFrame(second)));

  transact(Transaction::Disconnect, "Receive", "", {}, 7);
  receive(telemetry({0x05}));
  EXPECT_EQ(server->advises, 2);
}

// Conversation 8 has replaced 7, so the disconnect of 7 must not stop publishing: the frame is
// still advised once. Stopping the services then disconnects 8 and leaves 7 alone.
TEST_F(DdeServiceTest, OnlyTheRememberedConversationIsForgotten) {
  connect(7);
  connect(8);  // the engine keeps the last confirmed one
  transact(Transaction::Disconnect, "Receive", "", {}, 7);
  receive(telemetry({0x05}));
  EXPECT_EQ(server->advises, 1);
  withServer.stopServices(*engine);
  EXPECT_EQ(server->disconnected, std::vector<std::uint32_t>{8});
}

// The text ends at the first NUL or after 100 bytes, and nothing is logged if that leaves it
// empty. So 00 'x' is refused although it has two bytes. Unlike a connect, a poke is tied to the
// Receive topic, in either case of letters.
TEST_F(DdeServiceTest, PokedTextIsShownInRed) {
  const std::string longText(150, 'p');
  const struct {
    const char* name;
    std::string topic;
    Bytes data;
    bool ack;
    std::optional<std::string> shown;
  } cases[] = {
      {"a line", "Receive", bytesOf("decoder: battery 13.2 V"), true, "decoder: battery 13.2 V"},
      {"topic without case", "receive", bytesOf("hello"), true, "hello"},
      {"empty", "Receive", {}, false, std::nullopt},
      {"only a NUL", "Receive", Bytes{0x00, 'x'}, false, std::nullopt},
      {"ended by a NUL", "Receive", Bytes{'o', 'k', 0x00, 'x'}, true, "ok"},
      {"cut at 100 bytes", "Receive", bytesOf(longText), true, std::string(100, 'p')},
      {"another topic", "System", bytesOf("hello"), false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.clear();
    EXPECT_EQ(transact(Transaction::Poke, c.topic, "TLM", c.data).ack, c.ack);
    if (c.shown) {
      EXPECT_EQ(sink.logs(), std::vector<std::string>{*c.shown});
      EXPECT_TRUE(logged(*c.shown, kRed));
    } else {
      EXPECT_TRUE(sink.logs().empty());
    }
  }
}

// Two ways to fail: an empty factory that yields no server, and a server that exists but reports
// its name as not registered. Both must end in the same red line and a service that is not
// running.
TEST_F(DdeServiceTest, ServiceThatCannotStartIsReported) {
  const struct {
    const char* name;
    DdeServerFactory factory;
    bool registered;
  } cases[] = {{"no server at all", {}, true}, {"name not registered", dde, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->registered = c.registered;
    // A service of its own for each case, since the fixture's was already started in SetUp with
    // registration succeeding.
    DdeTelemetryService service(c.factory);
    sink.clear();
    service.StartDdeService(*engine);
    EXPECT_TRUE(logged("DDE Initialisation failure.", kRed));
    EXPECT_FALSE(service.running());
    service.PublishTelemetry(Bytes{1, 2, 3});  // works on without it
  }
}

}  // namespace
}  // namespace corvan::engine::test
