// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry service between two processes: the engine's service on the
// platform's data-exchange module, orbiter-client as the telemetry decoder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "config/dde_service_platform.h"
#include "services_fixture.h"

namespace corvan::engine::test {
namespace {

class DdeProcessTest : public ServicesTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "engine_services_dde_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    serviceHooks = &real;
    startWith(baseIni());
    run(6000);
    ASSERT_FALSE(logged("DDE Initialisation failure.")) << "the service did not start";
  }
  void TearDown() override { real.stopServices(*engine); }

  // Runs the engine's loop (the service answers on it) until done() or 10 s.
  bool serve(const std::function<bool()>& done, const std::function<void()>& tick = {}) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 10000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (tick) tick();
      QThread::msleep(5);
    }
    return true;
  }
  int runClient(QProcess& p, const QStringList& args) {
    p.start(ORBITER_CLIENT, args);
    if (!serve([&] { return p.state() == QProcess::NotRunning; })) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitCode();
  }

  EngineServices real{platformDdeServerFactory()};
};

TEST_F(DdeProcessTest, ClientReceivesTelemetryWithItsFendEscaped) {
  const Bytes frame = ax25Frame("TLM", "SAT1-12", 0xF0, Bytes{0x12, 0xC0, 0x34, 0xDB, 0x56});
  QProcess client;
  client.start(ORBITER_CLIENT, {"--count", "1"});
  // The satellite keeps sending; the client takes the first frame after its
  // advise loop is set up.
  const bool finished = serve([&] { return client.state() == QProcess::NotRunning; },
                              [&] {
                                if (real.dde().conversation()) receive(frame);
                              });
  if (!finished) client.kill();
  ASSERT_TRUE(finished);
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  const std::string out = client.readAllStandardOutput().toStdString();
  // C0 00, the frame with C0 as DB DC and DB as DB DD, C0.
  std::string expected;
  for (auto b : kissFrame(frame)) {
    char pair[4];
    std::snprintf(pair, sizeof pair, expected.empty() ? "%02X" : " %02X", b);
    expected += pair;
  }
  EXPECT_EQ(out, expected + "\n");
  EXPECT_NE(out.find("12 DB DC 34 DB DD 56 C0"), std::string::npos);
}

TEST_F(DdeProcessTest, LastFrameOnRequestAsRawBytes) {
  // A conversation must be open for frames to be kept: the watching client.
  QProcess watcher;
  watcher.start(ORBITER_CLIENT, {"--count", "1"});
  const Bytes frame = ax25Frame("TLM", "SAT1-12", 0xF0, Bytes{0xC0, 0x01});
  ASSERT_TRUE(serve([&] { return watcher.state() == QProcess::NotRunning; },
                    [&] {
                      if (real.dde().conversation()) receive(frame);
                    }));
  QProcess request;
  ASSERT_EQ(runClient(request, {"--request", "--raw"}), 0);
  const QByteArray raw = request.readAllStandardOutput();
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), kissFrame(frame));
}

TEST_F(DdeProcessTest, PokedLineAppearsInTheLogAndAnEmptyOneIsRefused) {
  QProcess poke;
  EXPECT_EQ(runClient(poke, {"--poke", "decoder: all systems nominal"}), 0);
  EXPECT_TRUE(logged("decoder: all systems nominal", kRed));
  sink.clear();
  QProcess empty;
  EXPECT_EQ(runClient(empty, {"--poke", ""}), 1);
  EXPECT_TRUE(sink.logs().empty());
}

TEST_F(DdeProcessTest, ClientWithoutTheServiceSaysSo) {
  real.stopServices(*engine);
  QProcess client;
  EXPECT_EQ(runClient(client, {"--request"}), 2);
}

}  // namespace
}  // namespace corvan::engine::test
