// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/bus.h>
#include <corvan/platform/paths.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>

#include "child_process.h"
#include "temp_home.h"

namespace corvan::platform {
namespace {
namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "bus_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

template <class Pred>
bool spinUntil(Pred done, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + Ms(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    app().processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class BusTest : public test::TempHome {
 protected:
  void SetUp() override {
    test::TempHome::SetUp();
    app();
  }
  // A peer program serving class/title; waits until it is registered.
  std::unique_ptr<test::ChildProcess> startPeer(const std::string& cls, const std::string& title) {
    auto p = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{test::peerProgram("platform_peer_bus"), "serve", cls, title});
    EXPECT_EQ(p->readLine(), "ready");
    return p;
  }
};

TEST_F(BusTest, FindSendAndPostAcrossPrograms) {
  auto peer = startPeer("Cabinet", "Cabinet [AO-16]");
  EXPECT_FALSE(findWindow("Cabinet", std::string_view("Cabinet [UO-22]")));
  EXPECT_FALSE(findWindow("cabinet"));  // classes compare exactly
  auto to = findWindow("Cabinet", std::string_view("Cabinet [AO-16]"));
  ASSERT_TRUE(to);
  EXPECT_EQ(to, findWindow("Cabinet"));

  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 20, -3, {}}), 37);
  std::vector<std::uint8_t> entry(183);
  for (std::size_t i = 0; i < entry.size(); ++i) entry[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(sendMessage(*to, {WM_USER + 4, 0, 0, entry}), 183 + 182 * 183 / 2);
  EXPECT_EQ(sendMessage(*to, {WM_USER + 4, 0, 0, std::vector<std::uint8_t>(300000, 1)}), 600000);

  ASSERT_TRUE(postMessage(*to, {WM_USER + 1002, 5, 0, bytes("hello")}));
  ASSERT_TRUE(postMessage(*to, {WM_USER + 1009, 6, 0, {}}));
  EXPECT_EQ(peer->readLine(), "posted 2026 5 hello");
  EXPECT_EQ(peer->readLine(), "posted 2033 6 ");

  EXPECT_EQ(sendMessage(*to, {WM_CLOSE, 0, 0, {}}), 1);
  EXPECT_EQ(peer->wait(), 0);
  // It unregistered on the way out.
  EXPECT_FALSE(findWindow("Cabinet"));
  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 1, 1, {}}), 0);
  EXPECT_FALSE(postMessage(*to, {WM_USER + 1, 1, 1, {}}));
}

TEST_F(BusTest, MutualSendsDoNotDeadlock) {
  int calls = 0;
  BusEndpoint self("TAVO:MAIN", "TAVO [AO-16]", [&](const BusMessage& m) {
    ++calls;
    return m.msg == WM_USER + 3 ? 7 : 0;
  });
  ASSERT_TRUE(self.isRegistered());
  auto peer = startPeer("Cabinet", "Cabinet [AO-16]");
  auto to = findWindow("Cabinet");
  ASSERT_TRUE(to);
  // The peer sends back to us from inside its handler while we wait.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(sendMessage(*to, {WM_USER + 2, 0, 0, bytes("TAVO:MAIN")}, 3000), 8);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, Ms(2000));
  EXPECT_EQ(calls, 1);

  // Both sides send at the same moment: the peer's posted job sends to us
  // while our own send to it is under way.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(postMessage(*to, {WM_USER + 6, 0, 0, bytes("TAVO:MAIN")}));
    EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 1, 0, {}}, 3000), 2);
    std::string line;
    EXPECT_TRUE(spinUntil([&] { return !(line = peer->readLine(0)).empty(); }));
    EXPECT_EQ(line, "called 7");
  }
  EXPECT_EQ(calls, 21);
}

TEST_F(BusTest, OwnEndpointServesPostsOnEventLoopAndSendsAtOnce) {
  std::vector<std::string> seen;
  BusEndpoint self("Cabinet", "Cabinet [X]", [&](const BusMessage& m) {
    seen.push_back(std::to_string(m.msg) + ":" + std::string(m.payload.begin(), m.payload.end()));
    return static_cast<std::int32_t>(m.wParam + 1);
  });
  auto to = findWindow("Cabinet");
  ASSERT_TRUE(to);
  EXPECT_EQ(*to, self.ref());
  ASSERT_TRUE(postMessage(*to, {10, 0, 0, bytes("a")}));
  ASSERT_TRUE(postMessage(*to, {11, 0, 0, bytes("b")}));
  // A send while posts wait: the send is served during the wait, the posts
  // only from the event loop, in their order.
  EXPECT_EQ(sendMessage(*to, {12, 41, 0, {}}), 42);
  EXPECT_EQ(seen, (std::vector<std::string>{"12:"}));
  ASSERT_TRUE(spinUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"12:", "10:a", "11:b"}));
}

TEST_F(BusTest, HandlerMayDestroyItsOwnEndpoint) {
  // A window closes itself on WM_CLOSE, sent or posted.
  for (bool post : {false, true}) {
    std::unique_ptr<BusEndpoint> self;
    int closes = 0;
    self = std::make_unique<BusEndpoint>("Lectern", "closing", [&](const BusMessage& m) {
      if (m.msg == WM_CLOSE) {
        ++closes;
        self.reset();
      }
      return 0;
    });
    auto to = findWindow("Lectern");
    ASSERT_TRUE(to);
    // A second post queued behind the first must not reach a destroyed window.
    if (post) {
      ASSERT_TRUE(postMessage(*to, {WM_CLOSE, 0, 0, {}}));
      ASSERT_TRUE(postMessage(*to, {WM_CLOSE, 0, 0, {}}));
      ASSERT_TRUE(spinUntil([&] { return !self; }));
      spinUntil([] { return false; }, 100);
    } else {
      EXPECT_EQ(sendMessage(*to, {WM_CLOSE, 0, 0, {}}, 1000), 0);
    }
    EXPECT_FALSE(self);
    EXPECT_EQ(closes, 1) << post;
    EXPECT_FALSE(findWindow("Lectern"));
  }
}

TEST_F(BusTest, TitleChangeReregisters) {
  auto peer = startPeer("TAVO:MAIN", "TAVO [AO-16]");
  auto to = findWindow("TAVO:MAIN", std::string_view("TAVO [AO-16]"));
  ASSERT_TRUE(to);
  EXPECT_EQ(sendMessage(*to, {WM_USER + 5, 0, 0, bytes("TAVO [UO-22]")}), 1);
  EXPECT_FALSE(findWindow("TAVO:MAIN", std::string_view("TAVO [AO-16]")));
  auto renamed = findWindow("TAVO:MAIN", std::string_view("TAVO [UO-22]"));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->socketPath, to->socketPath);

  BusEndpoint local("Quill", "one", [](const BusMessage&) { return 0; });
  EXPECT_TRUE(local.setTitle("two"));
  EXPECT_EQ(local.title(), "two");
  EXPECT_TRUE(findWindow("Quill", std::string_view("two")));
  EXPECT_FALSE(findWindow("Quill", std::string_view("one")));
}

TEST_F(BusTest, FirstRegisteredIsFoundFirstAndAllAreListed) {
  BusEndpoint a("Lectern", "first", [](const BusMessage&) { return 0; });
  BusEndpoint b("Lectern", "second", [](const BusMessage&) { return 0; });
  BusEndpoint c("Quill", "third", [](const BusMessage&) { return 0; });
  EXPECT_EQ(findWindow("Lectern")->title, "first");
  EXPECT_EQ(allWindows().size(), 3u);
}

TEST_F(BusTest, DeadEndpointsAreRemoved) {
  auto peer = startPeer("Cabinet", "gone");
  ASSERT_TRUE(findWindow("Cabinet"));
  ::kill(peer->pid(), SIGKILL);
  peer->wait();
  // Its files are still there, nobody listens: found dead and swept away.
  fs::path dir = runtimeDir();
  auto count = [&] {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("ep-", 0) == 0;
    return n;
  };
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(findWindow("Cabinet"));
  EXPECT_EQ(count(), 0);
}

TEST_F(BusTest, SendTimesOutWithZero) {
  auto peer = startPeer("Slow", "slow");
  auto to = findWindow("Slow");
  ASSERT_TRUE(to);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(sendMessage(*to, {WM_USER + 7, 0, 0, {}}, 300), 0);
  auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(took, Ms(290));
  EXPECT_LT(took, Ms(1500));
  // After its nap the peer answers again.
  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 2, 0, {}}, 5000), 4);
}

// Every findWindow probes the endpoint it finds with a connection that hangs
// up at once. A listener that was busy meanwhile finds them all waiting, ahead
// of a real sender: the sender must still be answered.
TEST_F(BusTest, ASenderBehindManyProbesIsAnswered) {
  auto peer = startPeer("Slow", "slow");
  auto to = findWindow("Slow");
  ASSERT_TRUE(to);
  // The peer naps for 2 s inside this handler; our wait ends first.
  EXPECT_EQ(sendMessage(*to, {WM_USER + 7, 0, 0, {}}, 100), 0);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(findWindow("Slow"));
  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 20, 2, {}}, 10000), 42);
  // Silent probes take no slot: more of them than slots, then a sender.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(findWindow("Slow"));
  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 1, 0, {}}, 5000), 2);
}

int connectRaw(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(BusTest, GarbageFromAPeerDoesNotHurtTheOwner) {
  auto peer = startPeer("Cabinet", "target");
  auto to = findWindow("Cabinet");
  ASSERT_TRUE(to);
  const std::vector<std::vector<std::uint8_t>> hostile = {
      {0xFF, 0xFF, 0xFF, 0xFF, 1},                             // length far too large
      {0x02, 0, 0, 0, 1, 0},                                   // shorter than any body
      {21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0},  // payload beyond frame
      {9, 0, 0, 0, 3, 1, 0, 0, 0, 5, 0, 0, 0},                 // a reply sent to a listener
      {21, 0, 0, 0, 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // unknown type
      {30, 0, 0, 0, 1, 2, 3},                                  // truncated, then hang-up
  };
  for (const auto& h : hostile) {
    int fd = connectRaw(to->socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, h.data(), h.size(), MSG_NOSIGNAL), static_cast<ssize_t>(h.size()));
    ::close(fd);
  }
  // A sender that never reads its replies while flooding.
  {
    int fd = connectRaw(to->socketPath);
    std::vector<std::uint8_t> frame = {21, 0, 0, 0, 1, 0, 0, 0, 0, 0x01, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 2000; ++i) ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
  }
  EXPECT_TRUE(peer->running());
  EXPECT_EQ(sendMessage(*to, {WM_USER + 1, 3, 1, {}}), 7);
}

TEST_F(BusTest, PeersOfAnotherUserAreRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  int calls = 0;
  BusEndpoint self("Cabinet", "guarded", [&](const BusMessage&) { return ++calls; });
  // Open the folder and socket so only the credential check stands in the way.
  ::chmod(runtimeDir().c_str(), 0755);
  ::chmod(root().c_str(), 0755);
  ::chmod(self.ref().socketPath.c_str(), 0777);
  std::string path = self.ref().socketPath;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int fd = connectRaw(path);
    if (fd < 0) ::_exit(4);
    std::vector<std::uint8_t> frame = {21, 0, 0, 0, 1, 9, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    std::uint8_t buf[16];
    // The owner hangs up without an answer (end of file, or a reset when our
    // frame was still unread).
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::_exit(n <= 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_TRUE(spinUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  app().processEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace corvan::platform
