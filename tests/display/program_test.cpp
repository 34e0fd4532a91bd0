// SPDX-License-Identifier: GPL-3.0-or-later
// The lectern program itself: start, its window on the bus, the ends.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

#include <corvan/platform/bus.h>

#include "fixture.h"

namespace corvan::display {
namespace {

namespace fs = std::filesystem;

// Runs the built lectern program as a child process and checks how it ends. A missing message
// gives exit code 1 and a text on standard error, while a close message over the bus and SIGTERM
// both give a normal exit with code 0. The fixture hands child and test the same fresh runtime
// folder, so the test can find the child's window by its title and post to it.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "lectern_program_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* a = new QCoreApplication(argc, argv);
  return *a;
}

class LecternProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    root = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "run");
    fs::create_directories(root / "home");
    env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVAN_RUNTIME", QString::fromStdString((root / "run").string()));
    env.insert("CORVAN_HOME", QString::fromStdString((root / "home").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The bus calls run in the test process itself, so it needs the same folder as env gives the
    // child.
    setenv("CORVAN_RUNTIME", (root / "run").c_str(), 1);
    test::writeFile(root / "1A2B.MSG", "Hello\r\n");
  }
  void TearDown() override {
    // A failed assertion can leave the child running; it has to end before its folders are
    // removed.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(2000);
    }
    fs::remove_all(root);
  }
  void start(const std::string& commandLine) {
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(CORVAN_BIN_DIR "/lectern"), {QString::fromStdString(commandLine)});
    ASSERT_TRUE(process.waitForStarted(5000));
  }
  std::optional<platform::WindowRef> waitForWindow(const std::string& title) {
    QElapsedTimer t;
    t.start();
    // A started process has not yet put its window on the bus, so the lookup is repeated every 20
    // ms for up to 10 s.
    while (t.elapsed() < 10000) {
      if (auto w = platform::findWindow("Lectern", title)) return w;
      QThread::msleep(20);
    }
    return std::nullopt;
  }

  fs::path root;
  QProcessEnvironment env;
  QProcess process;
};

TEST_F(LecternProgram, MissingMessageEndsAfterItsBox) {
  start("F~" + (root / "none.MSG").string() + "\nS~AO-16\n");
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_NE(process.readAllStandardError().indexOf("File not found."), -1);
}

TEST_F(LecternProgram, WindowIsFoundByItsTitleAndEndsOnCloseOrSignal) {
  const std::string line = "F~" + (root / "1A2B.MSG").string() + "\nS~AO-16\nN~6699\n";
  start(line);
  auto w = waitForWindow("Lectern [AO-16:1A2B]");
  ASSERT_TRUE(w.has_value());
  platform::BusMessage close;
  close.msg = platform::WM_CLOSE;
  ASSERT_TRUE(platform::postMessage(*w, close));
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);

  start(line);
  ASSERT_TRUE(waitForWindow("Lectern [AO-16:1A2B]").has_value());
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(10000));
  // Death by the signal itself would be reported as CrashExit, so this shows that the program
  // catches SIGTERM and leaves its event loop.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
}

}  // namespace
}  // namespace corvan::display
