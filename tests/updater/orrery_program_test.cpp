// SPDX-License-Identifier: GPL-3.0-or-later
// The orrery binary itself: started as another program would start it, with
// its own configuration and runtime folders and a stand-in for the tracking
// program that records what it is sent.
#include <corvan/platform/bus.h>
#include <corvan/shared/keps_store.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using namespace corvan;

namespace {

const fs::path kData = fs::path(CORVAN_TEST_DATA_DIR) / "keps";

// A file that cannot be opened gives an empty vector rather than an error, so the tests assert the
// size before they index or compare the bytes.
std::vector<std::uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  // The value stays at -1000 when the program did not start or had to be killed. That lies outside
  // the 0 to 255 a process can return, so such a run cannot pass for a real exit code.
  int exitCode = -1000;
  std::string out;
  std::string err;
};

class OrreryProgram : public ::testing::Test {
 protected:
  // QCoreApplication keeps references to argc and argv, so both must outlive it and are static
  // here. The instance check avoids a second application object in one process, which Qt does not
  // allow.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "orrery_program_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    // mkdtemp writes the folder's real name over the X characters, so it needs a writable buffer.
    std::string t = (fs::temp_directory_path() / "orrery_prog_XXXXXX").string();
    m_dir = ::mkdtemp(t.data());
    fs::create_directories(m_dir / "home");
    fs::create_directories(m_dir / "suite");
    fs::create_directories(m_dir / "xdg");
    // Qt expects the runtime folder to be open to its owner alone and warns on stderr otherwise,
    // which is the text these tests search.
    fs::permissions(m_dir / "xdg", fs::perms::owner_all);
    m_store = m_dir / "suite" / "CORVAN.KEP";
    // This process and the program share the runtime folder, so each finds
    // the other's windows.
    ::setenv("CORVAN_HOME", (m_dir / "home").c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_dir / "run").c_str(), 1);
    writeIni("");
    // Registered after CORVAN_RUNTIME is set, so that it shares the folder given to the program.
    // The handler stores each message it receives for kepsUpdatedCount().
    m_helmsman = std::make_unique<platform::BusEndpoint>(
        "Helmsman", "Helmsman - AO-16", [this](const platform::BusMessage& m) {
          m_received.push_back(m);
          return 0;
        });
    ASSERT_TRUE(m_helmsman->isRegistered());
  }

  void TearDown() override {
    // The endpoint goes first: its handler writes to m_received, which is declared after it and
    // would otherwise be destroyed before it, and its folder is about to be deleted.
    m_helmsman.reset();
    fs::remove_all(m_dir);
  }

  void writeIni(const std::string& extra) {
    // The temporary stream truncates the file and closes it at the end of the statement, so a
    // program started afterwards reads the full text. The extra text follows the [General] keys
    // and needs its own section header to land elsewhere.
    std::ofstream(m_dir / "home" / "CORVAN.INI")
        << "[General]\nCorvan Directory=" << (m_dir / "suite").string() << "\n" << extra;
  }

  // Runs orrery with the given arguments and serves the bus meanwhile.
  Outcome run(const QStringList& args, bool display = true) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CORVAN_HOME", QString::fromStdString((m_dir / "home").string()));
    env.insert("CORVAN_RUNTIME", QString::fromStdString((m_dir / "run").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((m_dir / "xdg").string()));
    if (display) {
      env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
      // The copied system environment may carry a display from the desktop running the tests, so
      // all three variables are taken out.
      for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(v);
    }
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((fs::path(CORVAN_BIN_DIR) / "orrery").string()), args);
    Outcome o;
    if (!p.waitForStarted(5000)) return o;
    QElapsedTimer t;
    t.start();
    // Waiting in one long call would stop this process from serving its bus endpoint while the
    // program runs. Short turns of event handling and waiting alternate instead, for at most 20
    // seconds.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      p.waitForFinished(10);
    }
    // The killed process is waited for before QProcess goes out of scope, and the outcome keeps
    // its starting value.
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
      return o;
    }
    // A posted message may still be on its way.
    settle();
    // The exit code means something after a normal exit; a crash is marked with -2000 instead.
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2000;
    o.out = p.readAllStandardOutput().toStdString();
    o.err = p.readAllStandardError().toStdString();
    return o;
  }

  // Runs for the full 300 ms even when a message has come, so an unwanted extra one also has time
  // to show up before the tests count.
  void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // The count runs from SetUp() and is not reset between runs, so a test with two successful
  // updates sees 1 and then 2. A message of another kind fails the test here as well.
  int kepsUpdatedCount() const {
    int n = 0;
    for (const auto& m : m_received) {
      EXPECT_EQ(m.msg, 2037u);
      EXPECT_EQ(m.wParam, 0u);
      EXPECT_EQ(m.lParam, 0);
      n += m.msg == 2037;
    }
    return n;
  }

  QString fileArg(const std::string& name) const { return QString::fromStdString("F~" + (kData / name).string()); }

  fs::path m_dir;
  fs::path m_store;
  std::unique_ptr<platform::BusEndpoint> m_helmsman;
  std::vector<platform::BusMessage> m_received;
};

}  // namespace

// Without a screen the message-box host prints each box as "caption: text".
TEST_F(OrreryProgram, FirstRunCreatesTheStoreAndASecondUpdatesOnlyTheNewerRecord) {
  // Both parts travel as one argument with a blank inside.
  const Outcome first = run({fileArg("verbose-week1.txt") + " K~A"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.err.find("Orrery: Your keps file has been updated from the file verbose-week1.txt."),
            std::string::npos)
      << first.err;
  EXPECT_EQ(kepsUpdatedCount(), 1);
  const auto before = readBytes(m_store);
  ASSERT_EQ(before.size(), 8300u);
  const shared::KepsStore store = shared::decodeKepsStore(before);
  EXPECT_EQ(store[0].nameText(), "AO-16");
  EXPECT_EQ(store[3].nameText(), "UO-22");
  EXPECT_EQ(store[3].catalogNumber, 21575);
  for (std::size_t i = 4; i < shared::kKepsRecordCount; ++i) {
    EXPECT_TRUE(store[i].isFree());
    EXPECT_EQ(store[i].stationB, 9999);
    EXPECT_EQ(store[i].stationC, 9999);
  }

  // The arguments typed separately are joined into the same command line.
  const Outcome second = run({fileArg("verbose-week2.txt"), "K~A"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(kepsUpdatedCount(), 2);
  const auto after = readBytes(m_store);
  ASSERT_EQ(after.size(), 8300u);
  // Lists the slots whose bytes differ, at 166 bytes a record: 8300 / 166 gives 50 slots, and slot
  // 1 covers bytes 166 to 331. A change anywhere else would add another index.
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < shared::kKepsRecordCount; ++i)
    if (!std::equal(after.begin() + 166 * i, after.begin() + 166 * (i + 1), before.begin() + 166 * i))
      changed.push_back(i);
  EXPECT_EQ(changed, std::vector<std::size_t>{1});
  const shared::KepsStore updated = shared::decodeKepsStore(after);
  EXPECT_EQ(updated[1].nameText(), "DO-17");
  EXPECT_EQ(updated[1].elementSet, 635);
}

TEST_F(OrreryProgram, KeepsAppendOffAddsNothing) {
  // This replaces the file from SetUp(). The store is still created at full size, with every slot
  // free.
  writeIni("[Mailroom]\nKeps Append=0\n");
  const Outcome o = run({fileArg("verbose-week1.txt") + " K~A"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const auto bytes = readBytes(m_store);
  ASSERT_EQ(bytes.size(), 8300u);
  for (const auto& r : shared::decodeKepsStore(bytes)) EXPECT_TRUE(r.isFree());
}

// Command lines that do no work leave an existing store byte for byte and
// tell nobody.
TEST_F(OrreryProgram, CommandLinesWithoutWorkLeaveTheStoreAlone) {
  // These 11 bytes are far from the 8300 of a full store, so a rewrite would show in the size.
  std::ofstream(m_store, std::ios::binary) << "not touched";
  const std::vector<QStringList> lines = {
      {fileArg("verbose-week1.txt") + " K~N"},
      {fileArg("verbose-week1.txt")},
      {fileArg("verbose-week1.txt") + " K~X"},
      {"K~A"},
      {},
  };
  for (const QStringList& args : lines) {
    const Outcome o = run(args);
    EXPECT_EQ(o.exitCode, 0) << args.join(' ').toStdString();
    // A notice has "Orrery" as its caption, but an error box has the file's path there, so the
    // word "unable" is looked for separately.
    EXPECT_EQ(o.err.find("Orrery:"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("unable"), std::string::npos) << o.err;
  }
  EXPECT_EQ(fs::file_size(m_store), 11u);
  EXPECT_EQ(kepsUpdatedCount(), 0);
}

TEST_F(OrreryProgram, MissingKepsFileShowsTheErrorAndWritesNothing) {
  const std::string path = (m_dir / "none.txt").string();
  const Outcome o = run({QString::fromStdString("F~" + path + " K~A")});
  EXPECT_EQ(o.exitCode, 0);
  // The box's caption is the full path, and the exit code is 0 in spite of the error.
  EXPECT_NE(o.err.find(path + ": File unable to be opened"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(m_store));
  EXPECT_EQ(kepsUpdatedCount(), 0);
}

TEST_F(OrreryProgram, SecondInstanceEndsWithMinusOne) {
  // Stands for a running copy and must stay alive until run() returns.
  const platform::BusEndpoint running("Orrery", "Orrery", [](const platform::BusMessage&) { return 0; });
  ASSERT_TRUE(running.isRegistered());
  const Outcome o = run({fileArg("verbose-week1.txt") + " K~A"});
  EXPECT_EQ(o.exitCode, 255);  // -1 as the process exit status
  EXPECT_FALSE(fs::exists(m_store));
  EXPECT_EQ(kepsUpdatedCount(), 0);
}

// Started at the same moment as another, before either window is on the bus.
TEST_F(OrreryProgram, SecondInstanceStartedAtTheSameTimeEndsWithMinusOne) {
  fs::create_directories(m_dir / "run");
  const int fd = ::open((m_dir / "run" / "orrery.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open file, so the program's own attempt conflicts with it. LOCK_NB
  // makes the test fail rather than hang if the lock is already taken.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const Outcome blocked = run({fileArg("verbose-week1.txt") + " K~A"});
  EXPECT_EQ(blocked.exitCode, 255);
  EXPECT_FALSE(fs::exists(m_store));
  ::close(fd);
  // Closing the descriptor released the lock but left the file in place, so this run also shows
  // that a leftover lock file does not block a start.
  const Outcome free = run({fileArg("verbose-week1.txt") + " K~A"});
  EXPECT_EQ(free.exitCode, 0);
  EXPECT_TRUE(fs::exists(m_store));
}

TEST_F(OrreryProgram, RunsWithoutADisplay) {
  const Outcome o = run({fileArg("verbose-week1.txt") + " K~A"}, false);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("Orrery: Your keps file has been updated from the file verbose-week1.txt."),
            std::string::npos)
      << o.err;
  EXPECT_EQ(fs::file_size(m_store), 8300u);
  EXPECT_EQ(kepsUpdatedCount(), 1);
}
