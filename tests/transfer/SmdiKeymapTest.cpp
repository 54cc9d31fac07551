// The SMDI driver's Yamaha key maps end to end: the A3000's walk of the sampler's names
// on the simulated bus, the blocks that reach the MIDI loopback, the refusals before
// anything opens, a failing output, and the one ending each map has (the send thread
// resumed once outside a batch, Done once in one).

#include <gtest/gtest.h>

#include "platform/Midi.h"
#include "support/ScriptedDialogs.h"
#include "transfer/KeySequence.h"
#include "transfer/SmdiKeymapFixture.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
using platform::midi::Direction;
using Bytes = std::vector<uint8_t>;
using SmdiKeymap = SmdiKeymapFixture;

// The 16 name characters follow a five-byte header and are closed by 10 F7, 23 bytes in all.
Bytes nameMessage(const std::string& sixteen) {
  Bytes m = hexBytes("F0 43 11 58 00");
  m.insert(m.end(), sixteen.begin(), sixteen.end());
  return m + hexBytes("10 F7");
}
// parameter selects one of the three key messages sent per sample (06, 0A and 0B in the tests).
// nibbles is the key split into high and low nibble, so key 60 is "03 0C".
Bytes keyMessage(const char* parameter, const char* nibbles) {
  return hexBytes(std::string("F0 43 11 58 01 02 ") + parameter + " 00 00 00 00 " + nibbles + " F7");
}
Bytes slotName(const std::string& sixteen) {
  Bytes out;
  // Each character becomes two bytes, high nibble then low, so 16 characters give 32 bytes and 'L'
  // (0x4C) gives 04 0C.
  for (const char c : sixteen) out.insert(out.end(), {uint8_t(uint8_t(c) >> 4), uint8_t(uint8_t(c) & 15)});
  return out;
}

TEST_F(SmdiKeymap, A3000MapsOverTheSamplersOwnNames) {
  holdNames({"INIT", "LOOP001     ", "LOOP002"});
  driver.SendKeymap("MYBANK", "LOOP", 60, 0, false, 2, 0, nullptr);
  run();
  // Requests 0 to 2 read INIT and the two LOOP names. Request 3, where nothing is stored, ends the
  // walk.
  EXPECT_EQ(headerRequests(), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(status, (std::vector<std::string>{"Mapping samples...", "Inactive"}));
  const std::vector<Bytes> blocks = peer.bytes();
  ASSERT_EQ(blocks.size(), 9u);
  // The sampler's names are padded with spaces to 16 characters. With interval 0 the keys follow
  // one another: 60 then 61, "03 0C" then "03 0D".
  EXPECT_EQ(blocks[0], nameMessage("LOOP001         "));
  EXPECT_EQ(blocks[1], keyMessage("06", "03 0C"));
  EXPECT_EQ(blocks[2], keyMessage("0A", "03 0C"));
  EXPECT_EQ(blocks[3], keyMessage("0B", "03 0C"));
  EXPECT_EQ(blocks[4], nameMessage("LOOP002         "));
  EXPECT_EQ(blocks[5], keyMessage("06", "03 0D"));
  EXPECT_EQ(blocks[6], keyMessage("0A", "03 0D"));
  EXPECT_EQ(blocks[7], keyMessage("0B", "03 0D"));
  const Bytes& program = blocks[8];
  ASSERT_EQ(program.size(), 906u);
  EXPECT_EQ(slice(program, 0, 6), hexBytes("F0 43 01 7A 07 02"));
  // Offset 568 holds the sample count, 2. The slot names start at 584 and repeat every 40 bytes.
  EXPECT_EQ(slice(program, 568, 2), hexBytes("00 02"));
  EXPECT_EQ(slice(program, 584, 32), slotName("LOOP001         "));
  EXPECT_EQ(slice(program, 624, 32), slotName("LOOP002         "));
  EXPECT_TRUE(dialogs().boxes().empty());
  // Outside batch mode the map ends by resuming the send thread once.
  EXPECT_TRUE(resumed(1));
  EXPECT_FALSE(driver.IsAborted());
}

// The names sent are the sampler's own as read, with case and inner spaces kept.
TEST_F(SmdiKeymap, TheSamplersSpellingWinsAndAnAbortedWalkKeepsWhatItRead) {
  holdNames({"INIT", "Drum LOOP001", "LOOP002 hat"});
  // An abort left from before is cleared when the map starts.
  driver.Abort();
  driver.SendKeymap("B", "LOOP", 48, 0, false, 2, 0, nullptr);
  run();
  std::vector<Bytes> blocks = peer.bytes();
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[0], nameMessage("Drum LOOP001    "));
  EXPECT_EQ(blocks[4], nameMessage("LOOP002 hat     "));
  EXPECT_EQ(slice(blocks[8], 584, 32), slotName("Drum LOOP001    "));
  ASSERT_TRUE(resumed(1));

  // Aborted while the first request is out: no name was read, so the names stay ours.
  peer.blocks.clear();
  status.clear();
  driver.SendKeymap("B", "LOOP", 48, 0, false, 2, 0, nullptr);
  // Abort follows SendKeymap at once, so only request 0 goes out. The map still sends its nine
  // blocks, with names built from the prefix, and ends as usual: the abort flag is cleared and the
  // thread is resumed a second time.
  driver.Abort();
  run();
  EXPECT_EQ(headerRequests(), (std::vector<uint32_t>{0, 1, 2, 3, 0}));
  blocks = peer.bytes();
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[0], nameMessage("LOOP001         "));
  EXPECT_EQ(status, (std::vector<std::string>{"Mapping samples...", "Inactive"}));
  EXPECT_FALSE(driver.IsAborted());
  EXPECT_TRUE(resumed(2));
}

// The output fails only after the walk has read all four headers. The error box shows, no block
// reaches the peer, and the thread is still resumed.
TEST_F(SmdiKeymap, AnOutputThatWillNotOpenShowsItsBoxAndEndsAllTheSame) {
  holdNames({"INIT", "LOOP001     ", "LOOP002"});
  platform::midi::loopback().refuseNextOpen(Direction::Output, "in use");
  dialogs().answer(BoxButton::Ok);
  driver.SendKeymap("MYBANK", "LOOP", 60, 0, false, 2, 0, nullptr);
  run();
  EXPECT_EQ(headerRequests(), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kKeymapTransferError});
  EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Error);
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_EQ(status, std::vector<std::string>{"Inactive"});
  EXPECT_TRUE(resumed(1));

  // The EX: the same box, nothing thrown, and the thread (which does not wait) untouched.
  dialogs().reset();
  useProfile(transfer::YamahaEx, 0, 2);
  platform::midi::loopback().refuseNextOpen(Direction::Output, "in use");
  dialogs().answer(BoxButton::Ok);
  EXPECT_NO_THROW(driver.SendKeymap("LOOPS", "", 48, 0, false, 1, 200, doneCounter()));
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kKeymapTransferError});
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_EQ(thread.wakes, 1);
  EXPECT_EQ(done, 0);  // not in batch mode

  // No output given at all is the same failure.
  dialogs().reset();
  // With no output port at all, the box appears during SendKeymap itself, so no run() comes before
  // the check.
  driver.SetMidiPorts(nullptr, nullptr);
  dialogs().answer(BoxButton::Ok);
  EXPECT_NO_THROW(driver.SendKeymap("LOOPS", "", 48, 0, false, 1, 200, nullptr));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kKeymapTransferError});
}

TEST_F(SmdiKeymap, ExSendsItsOneMessageAtOnceOnTheProfilesOutput) {
  // Output index 1 selects "Out B", and the peer's recorded output index shows that the profile's
  // device was used.
  const platform::MidiDeviceList devices{{"In"}, {"Out A", "Out B"}};
  platform::installMidiDevices(&devices);
  transfer::TSamplerProfile profile;
  profile.SamplerType = transfer::YamahaEx;
  profile.TargetId = 2;
  profile.MidiOutDevice = 1;
  driver.SetProfile(profile);
  enterBatchMode();
  driver.SendKeymap("LOOPS", "", 48, 0, false, 1, 200, doneCounter());
  // Built and handed to the output before the call returns; no SCSI traffic.
  EXPECT_EQ(done, 1);
  // The output is already closed again when SendKeymap returns.
  EXPECT_FALSE(out.isOpen());
  run();
  platform::installMidiDevices(nullptr);
  ASSERT_EQ(peer.blocks.size(), 1u);
  EXPECT_EQ(peer.blocks[0].output, 1);
  const Bytes& m = peer.blocks[0].bytes;
  ASSERT_EQ(m.size(), 431u);
  EXPECT_EQ(slice(m, 9, 13), hexBytes("4C 4F 4F 50 53 20 20 00 20 20 20 20 20"));
  EXPECT_EQ(slice(m, 282, 2), hexBytes("48 40"));  // 200 with its top bit packed
  EXPECT_EQ(slice(m, 429, 2), hexBytes("03 F7"));
  EXPECT_TRUE(layer->submitted.empty());
  // In batch mode Done replaces the thread resume, so wakes stays 0, and the EX writes no status.
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(thread.wakes, 0);
}

// Too many samples, or a key above 127: refused before the walk and before the output
// opens (a refusal queued for the next open is still there afterwards), then the ending.
TEST_F(SmdiKeymap, MapsBeyondTheKeysAreRefusedBeforeAnythingOpens) {
  const std::vector<std::string> fortyNine(49, "S");
  struct Row {
    const char* what;
    uint8_t type;
    bool batch;
    int32_t count;
    uint8_t base, interval;
    bool white;
    const std::vector<std::string>* names;
  };
  // Rows outside batch mode first; the rest in it.
  bool inBatch = false;
  // Rows: 0x10080 keeps 0x0080 = 128 in its low 16 bits. Base 127 with two samples reaches key
  // 128. In the last row, the 49 names given outweigh Count 1.
  for (const Row& row : {Row{"A3000 49", transfer::YamahaA3000, false, 49, 0, 0, false, nullptr},
                         Row{"A3000 key 128", transfer::YamahaA3000, false, 3, 120, 3, false, nullptr},
                         Row{"A3000 white key 128", transfer::YamahaA3000, false, 8, 116, 0, true, nullptr},
                         Row{"EX outside a batch", transfer::YamahaEx, false, 128, 0, 0, false, nullptr},
                         Row{"EX 128", transfer::YamahaEx, true, 128, 0, 0, false, nullptr},
                         Row{"EX 128 in 16 bits", transfer::YamahaEx, true, 0x10080, 0, 0, false, nullptr},
                         Row{"EX key 128", transfer::YamahaEx, true, 2, 127, 0, false, nullptr},
                         Row{"A3000 49 names sent", transfer::YamahaA3000, true, 1, 0, 0, false, &fortyNine}}) {
    SCOPED_TRACE(row.what);
    holdNames({"INIT"});
    useProfile(row.type, 0, 2);
    if (row.batch && !inBatch) {
      enterBatchMode();
      inBatch = true;
    }
    driver.SetNameSource(row.names);
    status.clear();
    layer->submitted.clear();
    peer.blocks.clear();
    dialogs().reset();
    done = 0;
    const int wakes = thread.wakes;
    // A refusal is queued for the next open. Because probe.open still throws at the end of the
    // row, the driver never opened the output.
    platform::midi::loopback().refuseNextOpen(Direction::Output, "probe");
    dialogs().answer(BoxButton::Ok);
    driver.SendKeymap("B", "S", row.base, row.interval, row.white, row.count, 0, doneCounter());
    run();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplesExceedNotes});
    EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Error);
    EXPECT_TRUE(layer->submitted.empty());
    EXPECT_TRUE(peer.blocks.empty());
    const bool a3000 = row.type == transfer::YamahaA3000;
    EXPECT_EQ(status, a3000 ? std::vector<std::string>{"Inactive"} : std::vector<std::string>{});
    EXPECT_EQ(done, row.batch ? 1 : 0);
    // Outside a batch only the A3000's thread waits for a resume.
    EXPECT_TRUE(resumed(wakes + (a3000 && !row.batch ? 1 : 0)));
    platform::MidiOutput probe;
    EXPECT_THROW(probe.open(), platform::MidiOpenError);
    driver.SetNameSource(nullptr);
  }
}

TEST_F(SmdiKeymap, NothingToMapSendsNothingAndEnds) {
  // A3000, Count 0: no walk, no output, the ending.
  driver.SendKeymap("B", "S", 48, 0, false, 0, 0, nullptr);
  run();
  EXPECT_TRUE(layer->submitted.empty());
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_EQ(status, std::vector<std::string>{"Inactive"});
  EXPECT_TRUE(resumed(1));
  // In batch mode an empty name list counts, whatever Count says.
  const std::vector<std::string> none;
  enterBatchMode();
  driver.SetNameSource(&none);
  driver.SendKeymap("B", "S", 48, 0, false, 5, 0, doneCounter());
  run();
  EXPECT_TRUE(layer->submitted.empty());
  EXPECT_EQ(done, 1);
  // EX, Count 0 (or 65536, its 16 bits 0).
  useProfile(transfer::YamahaEx, 0, 2);
  // 0x10000 has zero low 16 bits and is handled like Count 0.
  for (const int32_t count : {0, 0x10000}) {
    driver.SendKeymap("B", "S", 48, 0, false, count, 0, doneCounter());
    run();
  }
  EXPECT_TRUE(peer.blocks.empty());
  // Three Done calls: the batch A3000 map and the two EX counts. wakes stays at 1, from the first
  // map, which ran outside a batch.
  EXPECT_EQ(done, 3);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(thread.wakes, 1);
  driver.SetNameSource(nullptr);
}

TEST_F(SmdiKeymap, GenericAndEmuSamplersTakeNoKeyMap) {
  holdNames({"INIT", "LOOP001"});
  // Neither type walks, sends, writes status, calls Done or resumes the thread.
  for (const uint8_t type : {transfer::GenericScsiSmdi, transfer::EmuEsiEos}) {
    SCOPED_TRACE(int(type));
    useProfile(type, 0, 2);
    driver.SendKeymap("B", "LOOP", 48, 0, false, 1, 0, doneCounter());
    run();
  }
  EXPECT_TRUE(layer->submitted.empty());
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(thread.wakes, 0);
}

TEST_F(SmdiKeymap, A3000InABatchNamesItsSamplesAsSentAndCallsDone) {
  holdNames({"INIT", "Kick 01", "Snare 01"});
  enterBatchMode();
  const std::vector<std::string> sent{"Kick", "Snare", "Hat"};
  driver.SetNameSource(&sent);
  transfer::TSamplerProfile profile;
  profile.SamplerType = transfer::YamahaA3000;
  profile.TargetId = 2;
  profile.SysexId = 0;  // a damaged profile: sent as ID 1
  driver.SetProfile(profile);
  // White keys from 48 give the three samples 48, 50 and 52, so blocks[9], Hat's first key
  // message, holds 0x34 = 52. The sampler's spelling is kept where it holds one ("Kick 01"), while
  // Hat keeps the name as sent.
  driver.SendKeymap("B", "ignored", 48, 0, true, 1, 0, doneCounter());
  run();
  const std::vector<Bytes> blocks = peer.bytes();
  ASSERT_EQ(blocks.size(), 13u);
  EXPECT_EQ(blocks[0], nameMessage("Kick 01         "));
  EXPECT_EQ(blocks[4], nameMessage("Snare 01        "));
  EXPECT_EQ(blocks[8], nameMessage("Hat             "));
  EXPECT_EQ(blocks[9], keyMessage("06", "03 04"));  // 48, 50, 52
  EXPECT_EQ(slice(blocks[12], 0, 3), hexBytes("F0 43 01"));
  EXPECT_EQ(slice(blocks[12], 568, 2), hexBytes("00 03"));
  EXPECT_EQ(status, (std::vector<std::string>{"Mapping samples...", "Inactive"}));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(thread.wakes, 0);
  driver.SetNameSource(nullptr);
}

// ListSamples starts an exchange that is still running when the map is asked for, so the map only
// resumes the thread. The header requests 0 and 1, the single row and the status text all come
// from the listing.
TEST_F(SmdiKeymap, AMapWhileAnotherExchangeRunsOnlyEnds) {
  holdNames({"INIT"});
  struct Rows final : transfer::SampleList {
    int rows = 0;
    int rowCount() const override { return rows; }
    void addRow(const std::vector<std::string>&) override { ++rows; }
  } rows;
  int listed = 0;
  driver.ListSamples([&listed] { ++listed; }, &rows);
  driver.SendKeymap("B", "S", 48, 0, false, 1, 0, nullptr);
  EXPECT_TRUE(resumed(1));
  run();
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(rows.rows, 1);
  EXPECT_EQ(headerRequests(), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_EQ(status, std::vector<std::string>{"Retrieving info #0"});
}

}  // namespace
