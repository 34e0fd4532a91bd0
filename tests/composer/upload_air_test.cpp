// SPDX-License-Identifier: GPL-3.0-or-later
// A message built by the composer goes up: the engine finds it in the upload
// queue and sends it over the virtual air, and the simulated satellite,
// which checks the header, takes it into its store.
#include <gtest/gtest.h>

#include <corvan/platform/profile.h>
#include <corvan/satsim/samples.h>
#include <corvan/shared/pfh.h>

#include "broadcast/reception.h"
#include "composer_fixture.h"
#include "requests/request_module.h"
#include "virtual_air.h"

namespace corvan::composer {
namespace {

namespace fs = std::filesystem;

// Follows one reply from the composer's command line to the satellite's store. The composer writes
// its file into the satellite's folder of the station that VirtualAir sets up, so the air must
// exist before the composer. start(), openDialog(), EditMessage(), programEnded() and SendMsg()
// then run in the order of a real session, with the test in the editor's place. Only after that
// does the air run.
TEST(ComposerUploadAir, TheSatelliteAcceptsTheComposersFile) {
  engine::BroadcastReception reception;
  engine::RequestModule requests{7};
  harness::AirConfig c;
  c.reception = &reception;
  c.requests = &requests;
  c.commsKeys = "Test SMACK=0\n";
  c.satelliteKeys = "AOS Delay=0\nMaximise Upload=0\n";
  satsim::FileStore store;
  for (const auto& f : satsim::sampleFiles("N0CALL", harness::kAirStart - 7200, satsim::Elements{}))
    store.add(f.bytes, harness::kAirStart - 3000, "");
  harness::VirtualAir air(c, std::move(store));
  engine::wireReception(*air.engine, nullptr, &requests);

  // The composer on the same station (CORVAN.INI of the air's station).
  testing::RecordingHost host;
  Composer quill(platform::corvanIni(), host);
  // One minute before the air's start, so the message is already written when the pass begins.
  quill.setClock([] { return std::time_t(harness::kAirStart - 60); });
  quill.start("D~AB1CD\nS~PACSIM\nT~Sked");
  quill.openDialog();
  host.names = {std::string("Al")};
  quill.EditMessage("AB1CD", false);
  {
    // The inner block closes the stream, so the added text is in the file before programEnded()
    // tells the composer the editor is done.
    std::ofstream text(quill.FileName(), std::ios::app);
    text << "\nSee you on the next pass.\n";
  }
  quill.programEnded(quill.hInstApp());
  SendForm form = testing::formFor("PACSIM");
  form.to = "AB1CD";
  form.title = "Re: Sked";
  quill.SendMsg(form);
  // A box here means the composer refused to send; its text is printed as the reason.
  ASSERT_TRUE(host.boxes.empty()) << host.texts()[0];
  EXPECT_EQ(host.notified, (std::vector<std::string>{"TAVO [PACSIM]"}));
  const fs::path out = air.satelliteDir() / "N0CALL01.OUT";
  // Read now because the queue file no longer has this name after the upload.
  auto sent = shared::readWholeFile(out);
  ASSERT_TRUE(sent);
  auto sentFields = shared::readPfhFields(*sent);
  ASSERT_TRUE(sentFields);

  const std::size_t before = air.sim->store().size();
  air.start();
  air.run(6 * 60 * 1000);

  ASSERT_EQ(air.sim->store().size(), before + 1) << "the upload was accepted";
  EXPECT_TRUE(air.sink.loggedStarting("Upload complete and accepted by satellite."));
  const auto& up = air.sim->store().files().back();
  auto fields = shared::readPfhFields(up.bytes);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->source, "N0CALL");
  EXPECT_EQ(fields->destination, "AB1CD");
  EXPECT_EQ(fields->title, "Re: Sked");
  // Each body is taken from its own file's offset, so the two headers need not match in content or
  // length.
  EXPECT_EQ(std::vector<std::uint8_t>(up.bytes.begin() + *fields->bodyOffset, up.bytes.end()),
            std::vector<std::uint8_t>(sent->begin() + *sentFields->bodyOffset, sent->end()));
  bool renamed = false;
  for (auto& e : fs::directory_iterator(air.satelliteDir())) renamed |= e.path().extension() == ".UL";
  EXPECT_TRUE(renamed) << "the queue file is marked as sent";
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace corvan::composer
