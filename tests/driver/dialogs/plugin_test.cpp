// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs as a caller of libkestrel.so meets them: DRV_CONFIGURE and
// ConfigDlgProc load the plugin inside a Qt application and run dialog 1000
// over the driver's own settings.
#include "dialog_fixture.h"

#include <corvan/kestrel/kestrel.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <dlfcn.h>

#include <thread>

namespace corvan::kestrel::test {
namespace {

using platform::findControl;

class DriverDialogsPlugin : public KestrelHome {
 protected:
  void SetUp() override {
    KestrelHome::SetUp();
    writeIni("[ZIZ Setup]\nCard=Emulated\nAzimSkew=4\n[Radios]\nNumberOfRadios=1\nType1=FT-736\n");
    // The driver reads kestrel.ini when it is loaded, so each case needs a
    // process of its own (as ctest runs them).
    if (void* loaded = ::dlopen(CORVAN_BIN_DIR "/libkestrel.so", RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(loaded);
      GTEST_SKIP() << "libkestrel.so is already loaded in this process";
    }
    m_lib = ::dlopen(CORVAN_BIN_DIR "/libkestrel.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_lib, nullptr) << ::dlerror();
    m_proc = reinterpret_cast<KestrelDriverProcFn>(::dlsym(m_lib, "DriverProc"));
    m_dlgProc = reinterpret_cast<DlgProc>(::dlsym(m_lib, "ConfigDlgProc"));
    ASSERT_TRUE(m_proc && m_dlgProc);
  }
  using DlgProc = intptr_t (*)(void*, uint32_t, uintptr_t, intptr_t);
  void* m_lib = nullptr;
  KestrelDriverProcFn m_proc = nullptr;
  DlgProc m_dlgProc = nullptr;
};

TEST_F(DriverDialogsPlugin, WithoutAQApplicationNothingIsShown) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process without a QApplication";
  EXPECT_EQ(m_proc(0, 0, DRV_CONFIGURE, 0, 0), DRVCNF_CANCEL);
  EXPECT_EQ(m_dlgProc(nullptr, 0, 0, 0), DRVCNF_CANCEL);
}

TEST_F(DriverDialogsPlugin, OffTheApplicationsThreadNothingIsShown) {
  app();
  std::int32_t result = -1;
  std::thread caller([&] { result = m_proc(0, 0, DRV_CONFIGURE, 0, 0); });
  caller.join();
  EXPECT_EQ(result, DRVCNF_CANCEL);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}

TEST_F(DriverDialogsPlugin, ADriverNotEnabledIsEnabledWhileTheDialogsAreOpen) {
  app();
  auto rotor = reinterpret_cast<KestrelRotorMessageFn>(::dlsym(m_lib, "RotorMessage"));
  uint16_t az = 0, el = 0;
  auto getpos = [&] { return rotor(0, ROTOR_GETPOS, reinterpret_cast<uintptr_t>(&az), reinterpret_cast<uintptr_t>(&el)); };
  ASSERT_EQ(getpos(), KESTREL_UNSUPPORTED);  // not enabled
  QString raw;
  uint16_t during = 0xFFFF;
  onModal(1000, [&](QWidget* d) {
    during = getpos();
    onModal(4000, [&](QWidget* c) {
      raw = findControl<QLabel>(c, 1004)->text();  // the emulated rotor starts at A/D 128
      click(c, 2);
    });
    click(d, 1041);
    click(d, 2);
  });
  EXPECT_EQ(m_proc(0, 0, DRV_CONFIGURE, 0, 0), DRVCNF_CANCEL);
  EXPECT_EQ(during, 0);
  EXPECT_EQ(raw, "128");
  EXPECT_EQ(getpos(), KESTREL_UNSUPPORTED);  // disabled again
}

TEST_F(DriverDialogsPlugin, ConfigureRunsTheSetupOverTheLoadedDriver) {
  app();
  ASSERT_EQ(m_proc(0, 0, DRV_ENABLE, 0, 0), 1);
  // One tick by hand, so the rotor loop has read the converter.
  auto tick = reinterpret_cast<KestrelTrackerTickFn>(::dlsym(m_lib, "TrackerTick"));
  ASSERT_NE(tick, nullptr);
  tick(0, 0, 0, 0, 0);
  QWidget owner;
  owner.show();
  QString position;
  onModal(1000, [&](QWidget* d) {
    EXPECT_EQ(d->parentWidget(), &owner);
    EXPECT_EQ(findControl<QLineEdit>(d, 1002)->text(), "4");
    // Raw 128 reads 0 degrees with the default calibration; skew 4.
    position = findControl<QLabel>(d, 1004)->text();
    auto* type1 = findControl<QComboBox>(d, 1010);
    type1->setCurrentIndex(0);
    Q_EMIT type1->activated(0);
    type(d, 1001, "300");
    click(d, 1);
  });
  EXPECT_EQ(m_proc(0, 0, DRV_CONFIGURE, reinterpret_cast<intptr_t>(&owner), 0), DRVCNF_RESTART);
  EXPECT_EQ(position, QString::fromUtf8("4°"));
  const platform::Profile written(ini());
  EXPECT_EQ(written.getString("ZIZ Setup", "Port", "", 15), "0300");
  EXPECT_EQ(written.getString("ZIZ Setup", "Radio1", "", 29), "FT-736");
  EXPECT_EQ(written.getString("ZIZ Setup", "Card", "", 29), "Emulated");

  // ConfigDlgProc does the same; an owner that is no widget is not used.
  int stray = 0;
  onModal(1000, [&](QWidget* d) {
    EXPECT_EQ(d->parentWidget(), nullptr);
    click(d, 2);
  });
  EXPECT_EQ(m_dlgProc(&stray, 0, 0, 0), DRVCNF_CANCEL);
  m_proc(0, 0, DRV_DISABLE, 0, 0);
}

}  // namespace
}  // namespace corvan::kestrel::test
