// The SMDI driver's sample transfers against the simulated sampler: send, receive,
// listing, the packet lengths it refuses, and the document kept through a failed fetch.

#include <gtest/gtest.h>

#include <random>

#include "support/OutsideTools.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "transfer/SmdiFixture.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
namespace aspi = platform::aspi;

using SmdiTransfer = SmdiTransferFixture;

// Six bytes make three 16-bit words; with 4-byte packets they go out as packet 0 with four bytes
// and packet 1 with two.
TEST_F(SmdiTransfer, SendsHeaderBeginTransferAndPackets) {
  sampler.packetLength = 4;
  driver.SendSample(batchSend(hexBytes("01 00 03 02 FF FF")));
  run();
  // The header carries sample 5, 16 bits, one channel, period 0x5894, three words, the last word
  // index 2 and the one-byte name, padded to 292 bytes; the begin-transfer asks for 4-byte
  // packets; each packet body is its number then its data swapped to big-endian, with lengths 3 +
  // 4 = 7 and 3 + 2 = 5.
  const std::vector<std::vector<uint8_t>> sent{
      hexBytes("53 4D 44 49 01 21 00 00 00 01 19 00 00 05 10 01 00 58 94 00 00 00 03 00 00 00 00 "
               "00 00 00 02 7F 00 41 00 00 01 41") + zeros(254),
      hexBytes("53 4D 44 49 01 22 00 00 00 00 06 00 00 05 00 00 04"),
      hexBytes("53 4D 44 49 01 10 00 00 00 00 07 00 00 00 00 01 02 03"),
      hexBytes("53 4D 44 49 01 10 00 00 00 00 05 00 00 01 FF FF"),
  };
  EXPECT_EQ(sampler.messages(), sent);
  // The SEND lengths are 0x124 = 292, 0x11 = 17, 0x12 = 11 + 7 and 0x10 = 11 + 5; the RECEIVEs ask
  // for 17 bytes after the header, then 14 (11 header bytes plus a 3-byte packet number) after the
  // begin-transfer and after each packet.
  EXPECT_EQ(cdbs(), (std::vector<std::string>{"0A 00 00 01 24 00", "08 00 00 00 11 00",
                                              "0A 00 00 00 11 00", "08 00 00 00 0E 00",
                                              "0A 00 00 00 12 00", "08 00 00 00 0E 00",
                                              "0A 00 00 00 10 00", "08 00 00 00 0E 00"}));
  EXPECT_EQ(ends, std::vector<std::string>{"next"});
  // In batch mode the percentage carries the index.
  EXPECT_EQ(status, std::vector<std::string>{"Sending # 1: 0.00%"});
  ASSERT_EQ(sampler.samples().count(5), 1u);
  const auto& stored = sampler.samples().at(5);
  // The sampler stores the data big-endian, each pair swapped from the little-endian source.
  EXPECT_EQ(stored.data, hexBytes("00 01 02 03 FF FF"));
  // The 44100 Hz rate goes out as the period 22676.
  EXPECT_EQ(stored.period, 22676u);
  EXPECT_EQ(stored.words, 3u);
  EXPECT_FALSE(smoother.Busy);
}

TEST_F(SmdiTransfer, WindowSendOfTheRegionWritesItsPercentages) {
  sampler.packetLength = 4;
  // The document stream is filled with the same bytes as the send's data.
  stream.assign(hexBytes("01 00 03 02 FF FF"));
  transfer::SampleSend send = batchSend(hexBytes("01 00 03 02 FF FF"));
  send.Batch = false;
  driver.SendSample(send);
  run();
  // A window send reports before and after, and its closing status reads "100%" without decimals.
  EXPECT_EQ(status, (std::vector<std::string>{"Sending: 0.00%", "Sending: 100%"}));
  EXPECT_EQ(sampler.samples().at(5).data, hexBytes("00 01 02 03 FF FF"));
}

TEST_F(SmdiTransfer, ReceivesIntoTheStreamOnlyWhenComplete) {
  holdLoop();
  sampler.packetLength = 4;
  Received got;
  driver.ReceiveSample(7, got.proc());
  run();
  // Requests: the header of sample 7, a begin-transfer asking for 0x8000-byte packets, then one
  // next-packet request each for packets 0, 1 and 2.
  std::vector<std::vector<uint8_t>> sent{
      hexBytes("53 4D 44 49 01 20 00 00 00 00 03 00 00 07"),
      hexBytes("53 4D 44 49 01 22 00 00 00 00 06 00 00 07 00 80 00")};
  for (int k = 0; k < 3; ++k)
    sent.push_back(hexBytes("53 4D 44 49 01 03 00 00 00 00 03 00 00 0" + std::to_string(k)));
  EXPECT_EQ(sampler.messages(), sent);
  // Each packet RECEIVE leaves room for 0x800E = 0x8000 + 14 bytes, the requested packet length
  // plus the 14-byte packet head, though the sampler sends only 4 bytes a packet.
  EXPECT_EQ(cdbs(), (std::vector<std::string>{
                        "0A 00 00 00 0E 00", "08 00 00 01 24 00", "0A 00 00 00 11 00",
                        "08 00 00 00 11 00", "0A 00 00 00 0E 00", "08 00 00 80 0E 00",
                        "0A 00 00 00 0E 00", "08 00 00 80 0E 00", "0A 00 00 00 0E 00",
                        "08 00 00 80 0E 00"}));
  // The ten bytes come back swapped to little-endian, in packets of 4, 4 and 2 bytes.
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()),
            hexBytes("01 00 03 02 05 04 07 06 09 08"));
  EXPECT_EQ(status, (std::vector<std::string>{"Receiving: 50.00%", "Receiving: 100.00%"}));
  EXPECT_EQ(got.calls, 1);
  // One channel, 44099 Hz rebuilt from the period, ten bytes.
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44099, 10}));
  std::string name;
  driver.GetSampleName(name);
  EXPECT_EQ(name, "LOOP");
  std::array<uint8_t, transfer::kSampleTableBytes> table{};
  driver.CopySampleTable(table);
  // Bytes 84 to 95 of the table hold, little-endian, 5 (the ten bytes as 16-bit words), 44099 as
  // 0xAC43, then 16 and 1.
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + 84, table.begin() + 96),
            hexBytes("05 00 00 00 43 AC 00 00 10 01 00 00"));
}

TEST_F(SmdiTransfer, EmuSendsItsKeyRangeAndForcedPacketLength) {
  useProfile(4, 0, 2);
  sampler.packetLength = 0x000800;
  // A repeating byte pattern from i * 7, so swapped pairs can be told apart.
  std::vector<uint8_t> source(40000);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7);
  // Root 60 sends the key range, root 0 the plain header.
  for (const uint8_t root : {uint8_t(60), uint8_t(0)}) {
    SCOPED_TRACE(int(root));
    layer->submitted.clear();
    status.clear();
    transfer::SampleSend send = batchSend(source);
    send.Batch = false;
    stream.assign(source);
    send.Name = "KICK 1";
    send.RegionOnly = false;
    send.Index = 1;
    send.RootKey = root;
    send.LowKey = 48;
    send.HighKey = 72;
    const size_t before = sampler.messages().size();
    driver.SendSample(send);
    run();
    const auto& header = sampler.messages()[before];
    if (root) {
      // The header SEND grows to 0x127 = 295 bytes: root, low and high key (3C 30 48 = 60, 48, 72)
      // take offsets 36 to 38, the body length becomes 0x11C = 281 + 3, byte 7 changes from 00 to
      // 01, and the name length moves to offset 39.
      EXPECT_EQ(cdbs()[0], "0A 00 00 01 27 00");
      EXPECT_EQ(header, hexBytes("53 4D 44 49 01 21 00 01 00 01 1C 00 00 05 10 01 00 58 94 00 00 "
                                 "4E 20 00 00 00 00 00 00 4E 1F 7F 00 41 00 00 3C 30 48 06 4B 49 "
                                 "43 4B 20 31") + zeros(249));
      // The begin-transfer asks for 0x4000-byte packets although the sampler offers 0x800.
      EXPECT_EQ(sampler.messages()[before + 1],
                hexBytes("53 4D 44 49 01 22 00 00 00 00 06 00 00 05 00 40 00"));
      std::vector<std::string> packets;
      for (const std::string& cdb : cdbs())
        if (cdb.rfind("0A", 0) == 0) packets.push_back(cdb);
      // 40000 bytes split as 16384 + 16384 + 7232; each packet SEND adds the 14-byte head, so
      // 0x400E twice and 7232 + 14 = 0x1C4E last.
      EXPECT_EQ(packets, (std::vector<std::string>{"0A 00 00 01 27 00", "0A 00 00 00 11 00",
                                                   "0A 00 00 40 0E 00", "0A 00 00 40 0E 00",
                                                   "0A 00 00 1C 4E 00"}));
      EXPECT_EQ(status, (std::vector<std::string>{"Sending # 1: 0.00%", "Sending # 1: 50.00%"}));
    } else {
      // With root 0 the header keeps 292 bytes, length 0x119 and the name length at offset 36
      // ("KICK 1" is 6 bytes).
      EXPECT_EQ(header.size(), 292u);
      EXPECT_EQ(std::vector<uint8_t>(header.begin() + 4, header.begin() + 11),
                hexBytes("01 21 00 00 00 01 19"));
      EXPECT_EQ(header[36], 6);
    }
    ASSERT_EQ(sampler.samples().count(5), 1u);
    // The expected content is the source with each byte pair swapped to big-endian.
    std::vector<uint8_t> expected(source.size());
    for (size_t i = 0; i < source.size(); i += 2) {
      expected[i] = source[i + 1];
      expected[i + 1] = source[i];
    }
    EXPECT_EQ(sampler.samples().at(5).data, expected);
  }
}

// Collects each row the listing adds so the test can read the cells back.
struct ListedRows final : transfer::SampleList {
  std::vector<std::vector<std::string>> rows;
  int rowCount() const override { return int(rows.size()); }
  void addRow(const std::vector<std::string>& cells) override { rows.push_back(cells); }
};

TEST_F(SmdiTransfer, ListingWalksTheNumbersUntilTheFirstRejected) {
  sampler.store(0, SimSmdiSampler::sample("A", zeros(2000)));
  sampler.store(1, SimSmdiSampler::sample("B", zeros(20000), 2));
  ListedRows list;
  int done = 0;
  driver.ListSamples([&done] { ++done; }, &list);
  run();
  // Samples 0 and 1 exist; the third header request, for number 2, is rejected and ends the walk.
  EXPECT_EQ(sampler.headerRequests(), 3);
  EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{
                           {"0", "A", "2000 bytes", "16", "mono"}, {"1", "B", "8kb", "16", "stereo"}}));
  EXPECT_EQ(status, (std::vector<std::string>{"Retrieving info #0", "Retrieving info #1"}));
  EXPECT_EQ(done, 1);
  // Directory lengths count words per channel: 2000 mono bytes are 1000 words, 20000 stereo bytes
  // are 5000 words per channel.
  EXPECT_EQ(driver.directory().entry(0).Length, 1000);
  EXPECT_EQ(driver.directory().entry(1).Length, 5000);
  EXPECT_EQ(driver.directory().entry(1).Rate, 44099);
  EXPECT_TRUE(dialogs().boxes().empty());

  // An empty sampler rejects the very first request, which gives the no-samples box instead of
  // rows.
  SimSmdiSampler empty;
  bus.setTarget(0, 2, &empty);
  ListedRows none;
  // The OK answer is queued before the box appears so the scripted dialog can close it.
  dialogs().answer(BoxButton::Ok);
  driver.ListSamples(nullptr, &none);
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kNoSamplesAvailable});
  EXPECT_EQ(done, 2);  // a nil Done keeps the last
  // Puts the fixture's sampler back as target 2 on adapter 0.
  bus.setTarget(0, 2, &sampler);
}

TEST_F(SmdiTransfer, EmuListingStartsAtOneAndAnAbortEndsIt) {
  useProfile(4, 0, 2);
  // Sample 0 is stored but not listed, since this profile's walk starts at 1.
  sampler.store(0, SimSmdiSampler::sample("ZERO", zeros(2)));
  sampler.store(1, SimSmdiSampler::sample("ONE", zeros(2)));
  sampler.store(2, SimSmdiSampler::sample("TWO", zeros(2)));
  ListedRows list;
  int done = 0;
  driver.ListSamples([&done] { ++done; }, &list);
  run();
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0][0], "1");
  EXPECT_EQ(list.rows[1][1], "TWO");
  std::string name;
  driver.GetSampleName(name);
  // The driver keeps the name from the last header it fetched.
  EXPECT_EQ(name, "TWO");
  EXPECT_EQ(done, 1);

  // An abort while the sampler makes the listing wait ends it through Done.
  ListedRows waited;
  // Makes a RECEIVE (opcode 0x08) come back busy, so the listing shows Waiting... and polls.
  bus.addFault({aspi::SimBus::FaultKind::Busy, -1, 0x08, 0, 1});
  driver.ListSamples(nullptr, &waited);
  while (status.back() != "Waiting...") ASSERT_TRUE(aspi::SimBus::step());
  // After this abort IsAborted reads false again and no box appears, unlike an aborted send.
  driver.Abort();
  run();
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(waited.rows.empty());
  EXPECT_FALSE(driver.IsAborted());
  EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(SmdiTransfer, PacketLengthsThatCannotWorkAreRefusedBeforeAnyData) {
  // Zero, an odd length and one past 0x20000, all refused by usablePacketLength.
  for (const uint32_t length : {0u, 5u, 0x020001u}) {
    SCOPED_TRACE(length);
    ends.clear();
    dialogs().reset();
    // A fresh sampler each round, so earlier messages are not counted.
    sampler = SimSmdiSampler();
    sampler.packetLength = length;
    dialogs().answer(BoxButton::Ok);
    driver.SendSample(batchSend(hexBytes("01 00 03 02 FF FF")));
    run();
    // The refusal falls after the header's reply and before the begin-transfer, so no sample data
    // leaves.
    EXPECT_EQ(sampler.messages().size(), 1u);  // the header only
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
    EXPECT_EQ(ends, std::vector<std::string>{"failed"});
  }
}

TEST_F(SmdiTransfer, LargePacketsOfAReceiveGetTheRoomTheyNeed) {
  // 100000 random bytes with 40000-byte packets: 40000 + 40000 + 20000.
  std::vector<uint8_t> big(100000);
  std::mt19937 random(9);
  for (uint8_t& b : big) b = uint8_t(random());
  sampler.store(9, SimSmdiSampler::sample("BIG", big));
  sampler.packetLength = 40000;
  Received got;
  driver.ReceiveSample(9, got.proc());
  run();
  std::vector<std::string> receives;
  std::vector<uint32_t> packetBytes;
  for (const std::string& cdb : cdbs())
    if (cdb.rfind("08 00 00 9C", 0) == 0) receives.push_back(cdb);
  // Each RECEIVE is sized 0x9C4E = 40000 + 14, well past the 0x800E of small packets, including
  // the one for the 20000-byte last packet.
  EXPECT_EQ(receives, std::vector<std::string>(3, "08 00 00 9C 4E 00"));
  std::vector<uint8_t> swapped(big.size());
  for (size_t i = 0; i < big.size(); i += 2) {
    swapped[i] = big[i + 1];
    swapped[i + 1] = big[i];
  }
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()), swapped);
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44099, 100000}));
}

TEST_F(SmdiTransfer, AnAbortedFetchLeavesTheDocumentAsItWas) {
  holdLoop();
  sampler.packetLength = 4;
  // The sampler aborts when packet 1 is due, after packet 0 has been fetched.
  sampler.abortAtPacket = 1;
  stream.assign(std::vector<uint8_t>(1000, 0x5A));
  Received got;
  driver.ReceiveSample(7, got.proc());
  run();
  // The driver answers the abort with a message of code 01 00 and no body, sent as an 11-byte
  // SEND.
  EXPECT_EQ(sampler.messages().back(), hexBytes("53 4D 44 49 01 00 00 00 00 00 00"));
  EXPECT_EQ(cdbs().back(), "0A 00 00 00 0B 00");
  EXPECT_EQ(got.calls, 1);
  // A failed fetch reports zeros to the callback.
  EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
  // Packet 0 had already arrived, yet the stream keeps its 1000 bytes of 0x5A: fetched data
  // reaches the document only when the fetch completes.
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()),
            std::vector<uint8_t>(1000, 0x5A));
  EXPECT_TRUE(dialogs().boxes().empty());

  // A round trip: what was sent comes back as it was.
  sampler.abortAtPacket = -1;
  // Stored in slot 5 by batchSend and fetched back from there; the two byte swaps cancel.
  driver.SendSample(batchSend(hexBytes("01 00 03 02 FF FF")));
  run();
  driver.ReceiveSample(5, got.proc());
  run();
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()),
            hexBytes("01 00 03 02 FF FF"));
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44099, 6}));
}

}  // namespace
