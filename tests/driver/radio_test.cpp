// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/kestrel/emulated_card.h>
#include <corvan/kestrel/radio.h>

#include <gtest/gtest.h>
#include <strings.h>

#include <map>
#include <string>
#include <vector>

namespace corvan::kestrel {
namespace {

constexpr std::uint16_t kBase = 0x3E0;
using Bytes = std::vector<std::uint8_t>;
using Write = EmulatedCard::ChannelWrite;
using Sections = std::map<std::string, std::map<std::string, std::string>>;

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// The radio side on the emulated card, with radio definitions in memory.
struct Rig {
  // The card's clock stands still at 0. The card is opened before the radio is enabled on it,
  // since enabling already writes to both channels.
  Rig() : card([] { return std::uint64_t{0}; }), radio(card) {
    std::string error;
    card.open(kBase, error);
    radio.enable(kBase, ports);
    // Drops the bytes written by enable, so that each test sees only what it causes itself.
    card.clearChannel(0);
    card.clearChannel(1);
  }
  DefinitionSource source() {
    return [this](std::string_view section, std::string_view key) -> std::string {
      for (const auto& [name, keys] : defs) {
        // The length includes the terminating null, so "Rig" does not match "Rig1". Section names
        // compare without case.
        if (strncasecmp(name.c_str(), std::string(section).c_str(), name.size() + 1) != 0) continue;
        // Keys are matched exactly here, unlike section names, and the first matching section
        // decides even if it lacks the key.
        auto it = keys.find(std::string(key));
        return it == keys.end() ? std::string() : it->second;
      }
      return {};
    };
  }
  // The source reads defs at the time of the call, so a test may change the definitions between
  // two opens.
  std::uint16_t open(std::uint16_t mask) { return radio.open(mask, slots, source()); }
  Bytes data(int ch) const { return card.channel(ch).data; }
  std::size_t writes(int ch) const { return card.channel(ch).writes.size(); }

  // Must stay before radio: members are built in this order, and the radio is constructed on the
  // card.
  EmulatedCard card;
  Radio radio;
  std::array<PortSettings, 2> ports{};
  std::array<RadioSlot, 4> slots{};
  Sections defs;
};

// A radio whose frequency macros wrap the digits in recognisable bytes.
std::map<std::string, std::string> civRadio() {
  return {{"Frequency", "BCD4"},
          {"Open", "\\FE \\01"},
          {"Close", "@Open \\0D"},
          {"FreqTX", "\\FE,\\FE,\\28,\\E0,\\07,!TX \\FC"},
          {"FreqRX", "\\FE,\\FE,\\28,\\E0,\\05,!RX \\FD"},
          {"ModeTXFM", "T1"}, {"ModeTXNFM", "T2"}, {"ModeTXUSB", "T3"},
          {"ModeTXLSB", "T4"}, {"ModeTXCW", "T5"}, {"ModeTXNCW", "T6"},
          {"ModeRXFM", "R1"}, {"ModeRXNFM", "R2"}, {"ModeRXUSB", "R3"},
          {"ModeRXLSB", "R4"}, {"ModeRXCW", "R5"}, {"ModeRXNCW", "R6"}};
}

TEST(KestrelRadioTest, ProgramsBothChannels) {
  EmulatedCard card([] { return std::uint64_t{0}; });
  std::string error;
  card.open(kBase, error);
  Radio radio(card);
  std::array<PortSettings, 2> ports{};
  ports[1] = PortSettings{1200, 2, 7, 2};
  radio.enable(kBase, ports);
  // Channel 0 has default settings, and its mode bytes CE 3C are the ones ModeBytes expects for
  // {4800, 1, 8, 3}. Register 3 is written before and after the two mode bytes, which both go to
  // register 1, so their order matters.
  EXPECT_EQ(card.channel(0).writes,
            (std::vector<Write>{{3, 0x00}, {1, 0xCE}, {1, 0x3C}, {3, 0x11}}));
  EXPECT_EQ(card.channel(1).writes,
            (std::vector<Write>{{3, 0x00}, {1, 0x8A}, {1, 0x37}, {3, 0x11}}));
  // The read of the command register reset the mode pointer, so both mode
  // bytes landed in their registers.
  EXPECT_EQ(card.channel(1).mode1, 0x8A);
  EXPECT_EQ(card.channel(1).mode2, 0x37);
}

TEST(KestrelRadioTest, ModeBytes) {
  struct Case {
    PortSettings s;
    std::uint8_t mode1, mode2;
  };
  // In mode1 the fourth setting fills the top two bits, the third fills bits 2 and 3 with 5 to 8
  // as 0 to 3, and the low bits are fixed at 2. {1200, 1, 6, 2} gives 0x80 + 0x04 + 0x02 = 0x86.
  // The second setting changes nothing, and mode2 depends on the baud rate alone. A third setting
  // of 9 and a rate of 19200 give zero bits in their places.
  const Case cases[] = {
      {{300, 1, 5, 1}, 0x42, 0x35},  {{1200, 1, 6, 2}, 0x86, 0x37}, {{2400, 1, 7, 3}, 0xCA, 0x3A},
      {{4800, 1, 8, 3}, 0xCE, 0x3C}, {{9600, 3, 8, 1}, 0x4E, 0x3E}, {{19200, 2, 9, 0}, 0x02, 0x30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(channelMode1(c.s), c.mode1) << c.s.baud;
    EXPECT_EQ(channelMode2(c.s), c.mode2) << c.s.baud;
  }
}

TEST(KestrelRadioTest, ChoosesRadiosByBand) {
  struct Case {
    const char* what;
    std::array<std::uint16_t, 4> bands;
    std::uint16_t mask;
    int tx, rx;  // -1: result 11
  };
  // The high byte of a mask is for transmitting and the low byte for receiving, and each half is
  // searched from slot 0 on. With mask 0x0102, bands 0x0300 share bit 0x0100 and transmit, while
  // bands 0x0003 share bit 0x0002 and receive.
  const Case cases[] = {
      {"separate radios", {0x0300, 0x0003, 0, 0}, 0x0102, 0, 1},
      {"zero mask means 0x0102", {0x0300, 0x0003, 0, 0}, 0x0000, 0, 1},
      {"one radio for both", {0x0102, 0, 0, 0}, 0x0102, 0, 0},
      {"first matching slot wins", {0x0001, 0x0101, 0x0102, 0}, 0x0101, 1, 0},
      {"later slot serves the band", {0x0001, 0, 0, 0x0400}, 0x0401, 3, 0},
      {"no transmit radio", {0x0003, 0x0003, 0, 0}, 0x0102, -1, -1},
      {"no receive radio", {0x0300, 0, 0, 0}, 0x0102, -1, -1},
      {"a mask without receive bands finds none", {0x0303, 0, 0, 0}, 0x0100, -1, -1},
  };
  for (const auto& c : cases) {
    Rig rig;
    for (int i = 0; i < 4; ++i)
      if (c.bands[i]) rig.slots[i] = RadioSlot{"Rig" + std::to_string(i), i % 2, c.bands[i]};
    for (int i = 0; i < 4; ++i) rig.defs["Rig" + std::to_string(i)] = {{"Open", "O" + std::to_string(i)}};
    std::uint16_t result = rig.open(c.mask);
    // Both directions have to find a radio. If either fails, nothing is sent to the one that was
    // found, and no choice is left for setFrequency to use.
    if (c.tx < 0) {
      EXPECT_EQ(result, 11) << c.what;
      EXPECT_EQ(rig.writes(0) + rig.writes(1), 0u) << c.what;
      EXPECT_EQ(rig.radio.setFrequency(1, 2), 11) << c.what;
      EXPECT_EQ(rig.writes(0) + rig.writes(1), 0u) << c.what;
      continue;
    }
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(rig.radio.txSlot(), c.tx) << c.what;
    EXPECT_EQ(rig.radio.rxSlot(), c.rx) << c.what;
    // One "Open" per chosen slot, transmit radio first, each on its slot's
    // port (odd slots on port B).
    Bytes expect[2];
    // Appends instead of assigning, so macros of two slots on the same port would be expected one
    // after the other in sending order.
    auto add = [&](int slot) {
      Bytes o = text("O" + std::to_string(slot));
      expect[slot % 2].insert(expect[slot % 2].end(), o.begin(), o.end());
    };
    add(c.tx);
    // A radio chosen for both directions is opened once.
    if (c.rx != c.tx) add(c.rx);
    EXPECT_EQ(rig.data(0), expect[0]) << c.what;
    EXPECT_EQ(rig.data(1), expect[1]) << c.what;
  }
}

TEST(KestrelRadioTest, EmptySlotsServeNoBand) {
  Rig rig;
  rig.slots[0] = RadioSlot{"None", 0, 0x0102};  // hand-edited mask on an empty slot
  rig.slots[1] = RadioSlot{"Rig", 1, 0x0102};
  rig.defs["Rig"] = {{"Open", "X"}};
  EXPECT_EQ(rig.open(0x0102), 0);
  // Slot 0 comes first and its mask matches, so it would have been chosen if the name "None" did
  // not mark it as empty.
  EXPECT_EQ(rig.radio.txSlot(), 1);
  EXPECT_EQ(rig.data(1), text("X"));
}

TEST(KestrelRadioTest, OneRadioGetsBothFrequencies) {
  Rig rig;
  rig.slots[0] = RadioSlot{"IC-Test", 1, 0x0102};
  rig.defs["IC-Test"] = civRadio();
  ASSERT_EQ(rig.open(0), 0);
  EXPECT_EQ(rig.data(1), (Bytes{0xFE, 0x01}));  // a single "Open"
  rig.card.clearChannel(1);

  ASSERT_EQ(rig.radio.setFrequency(435100000, 145800000), 0);
  // setFrequency takes the receive frequency first but sends the transmit one first: 145800000 Hz
  // as 14 58 00 00 before FC, then 435100000 Hz as 43 51 00 00 before FD.
  EXPECT_EQ(rig.data(1), (Bytes{0xFE, 0xFE, 0x28, 0xE0, 0x07, 0x14, 0x58, 0x00, 0x00, 0xFC,
                                0xFE, 0xFE, 0x28, 0xE0, 0x05, 0x43, 0x51, 0x00, 0x00, 0xFD}));
  EXPECT_TRUE(rig.data(0).empty());
  EXPECT_EQ(rig.radio.rxFrequency(), 435100000u);
  EXPECT_EQ(rig.radio.txFrequency(), 145800000u);
}

TEST(KestrelRadioTest, SeparateRadiosGetTheirOwnFrequency) {
  Rig rig;
  rig.slots[0] = RadioSlot{"Up", 0, 0x0100};
  rig.slots[1] = RadioSlot{"Down", 1, 0x0002};
  // The "never" macros belong to the direction each radio was not chosen for; their letters would
  // show up in the data if they were sent.
  rig.defs["Up"] = {{"Frequency", "TEXT11"}, {"FreqTX", "F!TX ;"}, {"FreqRX", "never"}};
  rig.defs["Down"] = {{"Frequency", "BCD5I"}, {"FreqRX", "\\AA !RX \\BB"}, {"FreqTX", "never"}};
  ASSERT_EQ(rig.open(0x0102), 0);
  ASSERT_EQ(rig.radio.setFrequency(145800000, 435100000), 0);
  // The transmit radio gets F, the eleven digits and its suffix, while the other radio gets its
  // own number format. Digits, prefix and suffix come from the definition of the radio addressed.
  EXPECT_EQ(rig.data(0), text("F00435100000;"));
  EXPECT_EQ(rig.data(1), (Bytes{0xAA, 0x00, 0x00, 0x80, 0x45, 0x01, 0xBB}));
}

TEST(KestrelRadioTest, CloseSendsCloseMacrosAndClearsValues) {
  Rig rig;
  rig.slots[0] = RadioSlot{"IC-Test", 0, 0x0300};
  rig.slots[2] = RadioSlot{"Other", 1, 0x0003};
  rig.defs["IC-Test"] = civRadio();
  rig.defs["Other"] = {{"Open", "ab"}, {"Close", "@Open \\0D"}};
  ASSERT_EQ(rig.open(0x0102), 0);
  // Gives all four remembered values something other than 0, so that the close has something to
  // clear.
  rig.radio.setFrequency(1, 2);
  rig.radio.setMode(2, 4);
  rig.card.clearChannel(0);
  rig.card.clearChannel(1);
  EXPECT_EQ(rig.radio.close(), 0);
  EXPECT_EQ(rig.data(0), (Bytes{0xFE, 0x01, 0x0D}));
  EXPECT_EQ(rig.data(1), (Bytes{'a', 'b', 0x0D}));
  // The values are joined with or, so the result is 0 only if every one of them is 0.
  EXPECT_EQ(rig.radio.rxFrequency() | rig.radio.txFrequency() | rig.radio.rxMode() | rig.radio.txMode(), 0u);
  // The choice stays until the next open.
  rig.card.clearChannel(0);
  EXPECT_EQ(rig.radio.setMode(1, 1), 0);
  // Only T1 appears, on the transmit radio's port, because the receive radio "Other" defines no
  // mode macros.
  EXPECT_EQ(rig.data(0), text("T1"));
}

TEST(KestrelRadioTest, Modes) {
  struct Case {
    std::uint32_t rx, tx;
    Bytes sent;
  };
  // Each case lists receive before transmit, but the transmit macro is sent first. The whole
  // 32-bit value has to match a mode: 0x0003 is not taken as 1 and 2 together, and 0x20008 is not
  // taken as 8. An unknown value in one direction does not hold back the other, so {0x0002,
  // 0x20008} sends R3.
  const Case cases[] = {
      {0x0001, 0x0001, text("T1R1")}, {0x1001, 0x0002, text("T3R2")}, {0x0004, 0x1008, text("T6R4")},
      {0x0008, 0x0004, text("T4R5")}, {0x1008, 0x1001, text("T2R6")},
      {0x10001, 0x10001, {}},  // high bits set: nothing
      {0x0003, 0x0000, {}},    {0x0002, 0x20008, text("R3")},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.slots[0] = RadioSlot{"IC-Test", 0, 0x0102};
    rig.defs["IC-Test"] = civRadio();
    ASSERT_EQ(rig.open(0), 0);
    rig.card.clearChannel(0);
    // A mode without a macro is no error: the result is still 0, and the value is remembered as
    // given.
    EXPECT_EQ(rig.radio.setMode(c.rx, c.tx), 0);
    EXPECT_EQ(rig.data(0), c.sent) << std::hex << c.rx << " " << c.tx;
    EXPECT_EQ(rig.radio.rxMode(), c.rx);
    EXPECT_EQ(rig.radio.txMode(), c.tx);
  }
}

TEST(KestrelRadioTest, NothingIsWrittenBeforeAnOpen) {
  Rig rig;
  rig.slots[0] = RadioSlot{"IC-Test", 0, 0x0102};
  rig.defs["IC-Test"] = civRadio();
  // Rig has already programmed the channels, so the count is compared with this starting value and
  // not with 0.
  std::size_t before = rig.card.writeCount();
  EXPECT_EQ(rig.radio.close(), 11);
  EXPECT_EQ(rig.radio.setFrequency(145800000, 145800000), 11);
  EXPECT_EQ(rig.radio.setMode(1, 1), 11);
  EXPECT_EQ(rig.card.writeCount(), before);
  // A refused frequency is not remembered either.
  EXPECT_EQ(rig.radio.rxFrequency(), 0u);
}

TEST(KestrelRadioTest, DefinitionsAreReadAgainAtEveryOpen) {
  Rig rig;
  rig.slots[0] = RadioSlot{"IC-Test", 0, 0x0102};
  rig.defs["IC-Test"] = {{"Open", "A"}};
  ASSERT_EQ(rig.open(0), 0);
  rig.defs["IC-Test"] = {{"Open", "B"}};
  ASSERT_EQ(rig.open(0), 0);
  // The channel is not cleared between the opens, so A from the first definition is followed by B
  // from the second.
  EXPECT_EQ(rig.data(0), text("AB"));
}

TEST(KestrelRadioTest, SendingProtocol) {
  Rig rig;
  rig.slots[0] = RadioSlot{"IC-Test", 1, 0x0102};
  rig.defs["IC-Test"] = {{"Open", "\\41 \\42"}};
  ASSERT_EQ(rig.open(0), 0);
  // This is a copy, so it does not follow the card; it is taken again after the second open.
  auto ch = rig.card.channel(1);
  // Only data-register writes reach the channel, each after one status read
  // of a ready transmitter.
  EXPECT_EQ(ch.writes, (std::vector<Write>{{0, 0x41}, {0, 0x42}}));
  EXPECT_EQ(ch.statusReads, 2);

  // A transmitter that never gets ready: 6000 reads, then the byte anyway.
  rig.card.clearChannel(1);
  rig.card.setTransmitterStuck(1, true);
  // A single byte, so that the total number of status reads is the length of one wait.
  rig.defs["IC-Test"] = {{"Open", "\\43"}};
  ASSERT_EQ(rig.open(0), 0);
  ch = rig.card.channel(1);
  EXPECT_EQ(ch.statusReads, kReadyPolls);
  EXPECT_EQ(ch.data, Bytes{0x43});
}

}  // namespace
}  // namespace corvan::kestrel
