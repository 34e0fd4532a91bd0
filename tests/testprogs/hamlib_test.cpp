// SPDX-License-Identifier: GPL-3.0-or-later
// Gazer and Tinker over libskybus.so and the hamlib driver, against the
// rotor and radio daemons' dummy devices on loopback: what Tinker commands
// reaches the daemons and comes back in Gazer, a daemon's refusal is an
// error, and a daemon that was killed is reached again once restarted.
#include "daemons.h"
#include "fake_skybus.h"

#include <corvan/gazer/gazer_dialog.h>
#include <corvan/hamlib/results.h>
#include <corvan/platform/ui.h>
#include <corvan/tinker/tinker_dialog.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace corvan::testprogs::test {
namespace {

using hamlib::test::Daemon;
using platform::findControl;

// The daemons and one config folder for the process: Skybus reads
// skybus.ini when it first loads the driver, and keeps it loaded.
class Station : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(rot.start()) << "rotctld did not start";
    ASSERT_TRUE(rig.start()) << "rigctld did not start";
    std::string tmpl = "/tmp/testprogs-hamlib-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    ::setenv("CORVAN_HOME", m_root.c_str(), 1);
    ::setenv("CORVAN_RUNTIME", (m_root / "run").c_str(), 1);
    std::ofstream(m_root / "skybus.ini") << "[Drivers]\nRotor=corvan_hamlib\nRadio=corvan_hamlib\n"
                                         << "[Hamlib]\nRotorHost=127.0.0.1\nRotorPort=" << rot.port()
                                         << "\nRadioHost=127.0.0.1\nRadioPort=" << rig.port() << "\n";
  }
  void TearDown() override {
    rot.stop();
    rig.stop();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  Daemon rot{"rotctld"}, rig{"rigctld"};

 private:
  std::filesystem::path m_root;
};
Station* const g_station = static_cast<Station*>(::testing::AddGlobalTestEnvironment(new Station));

QString textOf(const QWidget* d, int id) { return findControl<QLabel>(d, id)->text(); }

class TestprogsHamlib : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    platform::setMessageBoxHost(&m_boxes);
  }
  void TearDown() override { platform::setMessageBoxHost(nullptr); }
  static void click(QWidget* d, int id) { findControl<QAbstractButton>(d, id)->click(); }
  static QLineEdit* edit(QWidget* d, int id) { return findControl<QLineEdit>(d, id); }
  // The boxes shown since the last look, as "caption: text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& b : m_boxes.shown()) out.push_back(b.caption + ": " + b.text);
    m_boxes.clear();
    return out;
  }
  template <typename Pred>
  static bool waitFor(Pred pred, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (pred()) return true;
      QTest::qWait(100);
    }
    return pred();
  }
  platform::ScriptedMessageBoxHost m_boxes;
};

TEST_F(TestprogsHamlib, GazerShowsWhatTinkerCommands) {
  gazer::GazerDialog gazer;
  tinker::TinkerDialog tinker;
  click(&tinker, 1104);
  edit(&tinker, 1100)->setText("14");
  edit(&tinker, 1101)->setText("8");
  click(&tinker, 1105);
  // The dummy rotor turns a few degrees a second.
  EXPECT_TRUE(waitFor([&] { gazer.refresh(); return textOf(&gazer, 1002) == "14\u00B0" && textOf(&gazer, 1001) == "8\u00B0"; }, 15))
      << textOf(&gazer, 1002).toStdString() << " " << textOf(&gazer, 1001).toStdString();
  click(&tinker, 1106);
  EXPECT_EQ(edit(&tinker, 1100)->text(), "14");
  EXPECT_EQ(edit(&tinker, 1101)->text(), "8");

  click(&tinker, 1108);
  edit(&tinker, 1102)->setText("435100000");
  edit(&tinker, 1103)->setText("145800000");
  click(&tinker, 1109);
  click(&tinker, 1122);  // down USB
  click(&tinker, 1130);  // up FM
  click(&tinker, 1000);
  gazer.refresh();
  EXPECT_EQ(textOf(&gazer, 1004), "435.100.000");
  EXPECT_EQ(textOf(&gazer, 1003), "145.800.000");
  EXPECT_EQ(textOf(&gazer, 1008), "USB");
  EXPECT_EQ(textOf(&gazer, 1007), "FM");
  edit(&tinker, 1102)->clear();
  click(&tinker, 1110);
  EXPECT_EQ(edit(&tinker, 1102)->text(), "0435100000");
  EXPECT_TRUE(boxes().empty());
  click(&tinker, 1107);
  click(&tinker, 1111);
  gazer.shutdown();
}

TEST_F(TestprogsHamlib, ADaemonsRefusalIsReported) {
  tinker::TinkerDialog tinker;
  click(&tinker, 1104);
  edit(&tinker, 1100)->setText("10");
  edit(&tinker, 1101)->setText("100");  // above what the dummy rotor takes
  click(&tinker, 1105);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"RotorSetPosition: Returned 0101"}));
  click(&tinker, 1107);
}

TEST_F(TestprogsHamlib, AKilledDaemonIsReachedAgainOnceRestarted) {
  gazer::GazerDialog gazer;
  tinker::TinkerDialog tinker;
  click(&tinker, 1108);
  ASSERT_TRUE(boxes().empty());
  EXPECT_EQ(tinker.windowTitle(), "Rotor/Radio Control");  // a real radio, as far as the driver knows
  const std::uint16_t port = g_station->rig.port();
  g_station->rig.stop();
  click(&tinker, 1110);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"RadioGetFrequency: Returned 01ff"}));
  gazer.refresh();
  EXPECT_EQ(textOf(&gazer, 1004), "");
  EXPECT_EQ(textOf(&gazer, 1009), "Radio: no answer from its controller");
  ASSERT_TRUE(g_station->rig.start(port));
  edit(&tinker, 1102)->setText("145825000");
  EXPECT_TRUE(waitFor([&] { click(&tinker, 1109); return boxes().empty(); }, 5));
  edit(&tinker, 1102)->clear();
  click(&tinker, 1110);
  EXPECT_EQ(edit(&tinker, 1102)->text(), "0145825000");
  gazer.refresh();
  EXPECT_EQ(textOf(&gazer, 1004), "145.825.000");
  EXPECT_EQ(textOf(&gazer, 1009), "");
  click(&tinker, 1111);
  gazer.shutdown();
}

}  // namespace
}  // namespace corvan::testprogs::test
