// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/dde.h>
#include <corvan/platform/paths.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>

#include "child_process.h"
#include "temp_home.h"

namespace corvan::platform::dde {
namespace {

// Tests a DDE Server in this process against clients that run as separate programs. The fixture's
// handler records each request and answers from a small slot, while the clients report through
// their output and exit status. The server is served by this thread's event loop, so a test must
// keep that loop turning while it waits for a client; the serveUntil helpers do this.
QCoreApplication& app() {
  // QCoreApplication keeps a reference to argc and uses argv throughout its life, so both are
  // static. The object is shared by all tests and not deleted.
  static int argc = 1;
  static char name[] = "dde_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

template <class Pred>
bool spinUntil(Pred done, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // The predicate is tested before the deadline, so a condition that is already true succeeds
    // without processing events.
    if (std::chrono::steady_clock::now() > end) return false;
    app().processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The engine's side: service Orbiter, topic Receive, item TLM, a telemetry slot.
class DdeTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    app();
    server = std::make_unique<Server>("Orbiter", [this](const Request& r) { return onRequest(r); });
    ASSERT_TRUE(server->isRegistered());
  }
  void TearDown() override {
    // The handler uses this fixture, and the server's socket lies in the runtime folder, so the
    // server goes before the temporary home does.
    server.reset();
    test::TempHome::TearDown();
  }
  Result onRequest(const Request& r) {
    // Recorded before the switch, so types without a case of their own, such as ConnectConfirm and
    // Disconnect, can be counted too.
    seen.push_back(r);
    Result res;
    switch (r.type) {
      case Transaction::Connect:
        res.ack = QString::fromStdString(r.topic).compare("Receive", Qt::CaseInsensitive) == 0;
        break;
      case Transaction::AdviseStart:
        res.ack = true;
        break;
      case Transaction::AdviseRequest:
      case Transaction::Request:
        // With an empty slot or another format the result stays as constructed, which the client
        // sees as no data.
        if (r.format == "AX25KISS" && !slot.empty()) res.data = slot;
        break;
      case Transaction::Poke:
        res.ack = !r.data.empty();
        break;
      default:
        break;
    }
    return res;
  }
  std::unique_ptr<test::ChildProcess> client(std::vector<std::string> args) {
    // The program path must come first, as ChildProcess runs the first entry.
    args.insert(args.begin(), test::peerProgram("corvan-dde"));
    return std::make_unique<test::ChildProcess>(args);
  }
  // Serves until the child ends; its exit status.
  int serveUntilExit(test::ChildProcess& c) {
    int status = -1;
    // wait(0) only looks and gives -1 while the child runs, so the server gets its turn between
    // looks. A blocking wait would stall both sides, since the client waits for this thread. After
    // the time-out the result is -1.
    spinUntil([&] { return (status = c.wait(0)) != -1; });
    return status;
  }
  std::string serveUntilLine(test::ChildProcess& c) {
    std::string line;
    // An empty line cannot be told from no line yet, so this suits only output that has text.
    spinUntil([&] { return !(line = c.readLine(0)).empty(); });
    return line;
  }
  int count(Transaction t) const {
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](const Request& r) { return r.type == t; }));
  }

  std::unique_ptr<Server> server;
  std::vector<Request> seen;
  std::vector<std::uint8_t> slot;
};

TEST_F(DdeTest, PokeReachesTheServerAndEmptyIsRefused) {
  auto c = client({"poke", "Orbiter", "Receive", "TLM", "hello from a decoder"});
  EXPECT_EQ(serveUntilExit(*c), 0);
  auto poke = std::find_if(seen.begin(), seen.end(), [](const Request& r) { return r.type == Transaction::Poke; });
  ASSERT_NE(poke, seen.end());
  EXPECT_EQ(poke->topic, "Receive");
  EXPECT_EQ(poke->item, "TLM");
  EXPECT_EQ(poke->format, "TEXT");
  EXPECT_EQ(std::string(poke->data.begin(), poke->data.end()), "hello from a decoder");
  EXPECT_NE(poke->conversation, 0u);

  auto empty = client({"poke", "Orbiter", "Receive", "TLM", ""});
  // The handler does not acknowledge a poke without data, and the client then ends with status 1.
  EXPECT_EQ(serveUntilExit(*empty), 1);
  // Each conversation was confirmed and ended.
  EXPECT_EQ(count(Transaction::ConnectConfirm), 2);
  // The client's exit can be noticed before its hang-up has been handled, so the count may need
  // more turns of the loop.
  ASSERT_TRUE(spinUntil([&] { return count(Transaction::Disconnect) == 2; }));
  EXPECT_TRUE(server->conversations().empty());
}

TEST_F(DdeTest, RequestGetsTheLatestSlotAndNamesIgnoreCase) {
  slot = {0xC0, 0x00, 0x01};
  slot = {0xC0, 0x00, 0xDB, 0xDC, 0xC0};  // the later frame wins
  auto c = client({"request", "orbiter", "RECEIVE", "tlm", "AX25KISS"});
  // The client prints the bytes as hex, two digits each: the five bytes of the slot become
  // C000DBDCC0.
  EXPECT_EQ(serveUntilLine(*c), "data C000DBDCC0");
  EXPECT_EQ(serveUntilExit(*c), 0);
  // No data in another format.
  auto other = client({"request", "Orbiter", "Receive", "TLM", "TEXT"});
  EXPECT_EQ(serveUntilExit(*other), 1);
}

TEST_F(DdeTest, ConnectRefusals) {
  auto noService = client({"request", "Elsewhere", "Receive", "TLM", "AX25KISS"});
  // Status 2 stands for a conversation that never came about, unlike status 1 for a refused
  // transaction.
  EXPECT_EQ(serveUntilExit(*noService), 2);
  auto wrongTopic = client({"request", "Orbiter", "Send", "TLM", "AX25KISS"});
  EXPECT_EQ(serveUntilExit(*wrongTopic), 2);
  EXPECT_EQ(count(Transaction::ConnectConfirm), 0);
  // One server per service name.
  Server second("ORBITER", [](const Request&) { return Result{}; });
  // The name differs from the running server's only in case and must still count as taken.
  EXPECT_FALSE(second.isRegistered());
}

TEST_F(DdeTest, AdviseLoopDeliversEachPost) {
  auto c = client({"advise", "Orbiter", "Receive", "TLM", "AX25KISS", "2"});
  // Posting has to wait for this line; before it there may be no advise loop to deliver to.
  EXPECT_EQ(serveUntilLine(*c), "connected");
  ASSERT_EQ(server->conversations().size(), 1u);
  // The result is the number of loops served, and nobody watches this item.
  EXPECT_EQ(server->postAdvise("Receive", "Other"), 0);
  slot = {0xC0, 0x00, 0x82, 0xC0};
  // The slot must be filled before the post, because the data is fetched from the handler through
  // AdviseRequest.
  EXPECT_EQ(server->postAdvise("receive", "TLM"), 1);
  EXPECT_EQ(serveUntilLine(*c), "advise C00082C0");
  slot = {0xC0, 0x00, 0x83, 0xDB, 0xDD, 0xC0};
  EXPECT_EQ(server->postAdvise("Receive", "TLM"), 1);
  EXPECT_EQ(serveUntilLine(*c), "advise C00083DBDDC0");
  // The client was told to stop after 2 deliveries, so it ends by itself.
  EXPECT_EQ(serveUntilExit(*c), 0);
  ASSERT_TRUE(spinUntil([&] { return server->conversations().empty(); }));
  EXPECT_EQ(server->postAdvise("Receive", "TLM"), 0);
}

TEST_F(DdeTest, ServerDisconnectEndsTheClientsLoop) {
  auto c = client({"advise", "Orbiter", "Receive", "TLM", "AX25KISS"});
  EXPECT_EQ(serveUntilLine(*c), "connected");
  auto convs = server->conversations();
  ASSERT_EQ(convs.size(), 1u);
  EXPECT_TRUE(server->disconnect(convs[0]));
  // The first call ended the conversation, so its number is no longer known.
  EXPECT_FALSE(server->disconnect(convs[0]));
  // Started without a count, the client would go on listening; status 3 shows that the server
  // ended it.
  EXPECT_EQ(serveUntilExit(*c), 3);
}

TEST_F(DdeTest, GarbageFromAClientOnlyEndsItsConversation) {
  std::string path;
  for (auto& e : std::filesystem::directory_iterator(runtimeDir())) {
    // The test needs the socket itself to send raw bytes, and finds it by its file name prefix.
    if (e.path().filename().string().rfind("dde-", 0) == 0) path = e.path().string();
  }
  ASSERT_FALSE(path.empty());
  // A frame is a four-byte length, low byte first, then the body with its type in front. The last
  // entry announces 9 bytes and sends them, but its topic claims 7 letters where only 6 follow.
  const std::vector<std::vector<std::uint8_t>> hostile = {
      {0xFF, 0xFF, 0xFF, 0x7F},                    // absurd length
      {0, 0, 0, 0},                                // empty body
      {3, 0, 0, 0, 1, 9, 0},                       // topic longer than the body
      {2, 0, 0, 0, 4, 0},                          // request before connect, cut short
      {1, 0, 0, 0, 0x99},                          // unknown type
      {9, 0, 0, 0, 1, 7, 0, 'R', 'e', 'c', 'e', 'i', 'v'},  // connect, truncated
  };
  for (const auto& h : hostile) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::send(fd, h.data(), h.size(), MSG_NOSIGNAL);
    // Gives the server a chance to take the connection and read before the hang-up.
    app().processEvents();
    ::close(fd);
  }
  // The predicate is never true, so this simply serves events for 100 ms to let leftover input and
  // hang-ups be handled.
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(count(Transaction::Poke), 0);
  slot = {1, 2, 3};
  // An ordinary client must still be answered after all this.
  auto c = client({"request", "Orbiter", "Receive", "TLM", "AX25KISS"});
  EXPECT_EQ(serveUntilLine(*c), "data 010203");
}

}  // namespace
}  // namespace corvan::platform::dde
