// What the SMDI driver does where a sampler, the bus or a caller goes wrong: each case
// ends in its one exit, the document and the smoother as they were.

#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"
#include "transfer/SmdiFixture.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
namespace aspi = platform::aspi;
using SmdiFaults = SmdiTransferFixture;

const std::vector<uint8_t> kThreeWords = hexBytes("01 00 03 02 FF FF");

// Each row breaks one limit before any traffic. A number of 0x1000000 is 2^24, one past the
// largest 24-bit value. At 59 Hz the period is about 16949153 ns, past 16777215. A rate of 0 gives
// no period at all. The box is answered Ok ahead of time, the send ends through Failed alone, and
// the smoother is left free.
TEST_F(SmdiFaults, SendsRefusedBeforeAnyTraffic) {
  struct Row {
    const char* what;
    int32_t number;
    uint32_t rate;
  };
  for (const Row& row : {Row{"negative number", -1, 44100}, Row{"number past 24 bits", 0x1000000, 44100},
                         Row{"rate 0", 5, 0}, Row{"period past 24 bits", 5, 59}}) {
    SCOPED_TRACE(row.what);
    // The fixture is shared by all rows, so the recorded endings and the dialog script are emptied
    // before each, and each row builds a fresh SampleSend.
    ends.clear();
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    transfer::SampleSend send = batchSend(kThreeWords);
    send.Number = row.number;
    send.Rate = row.rate;
    driver.SendSample(send);
    run();
    EXPECT_TRUE(layer->submitted.empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSampleOutOfRange});
    EXPECT_EQ(ends, std::vector<std::string>{"failed"});
    EXPECT_FALSE(smoother.Busy);
  }
  // 60 Hz is a period of 16666667 ns, within 24 bits.
  ends.clear();
  transfer::SampleSend send = batchSend(kThreeWords);
  send.Rate = 60;
  // With four-byte packets, the six bytes of kThreeWords go out as two packets.
  sampler.packetLength = 4;
  driver.SendSample(send);
  run();
  EXPECT_EQ(ends, std::vector<std::string>{"next"});
}

// The smoother is held elsewhere, so the send fails before any traffic. The driver must not clear
// Busy on its way out. The test clears it itself so TearDown sees it free.
TEST_F(SmdiFaults, ASendWhileTheSmootherIsBusyIsRefused) {
  smoother.Busy = true;
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(batchSend(kThreeWords));
  run();
  EXPECT_TRUE(layer->submitted.empty());
  EXPECT_EQ(ends, std::vector<std::string>{"failed"});
  EXPECT_TRUE(smoother.Busy);  // still its holder's
  smoother.Busy = false;
}

// No run() is needed because the refusal happens inside ReceiveSample itself. Done is still
// called, with all three of its values zero.
TEST_F(SmdiFaults, ReceivesRefusedBeforeAnyTraffic) {
  for (const int32_t number : {-1, 0x1000000}) {
    SCOPED_TRACE(number);
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    Received got;
    driver.ReceiveSample(number, got.proc());
    EXPECT_TRUE(layer->submitted.empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSampleOutOfRange});
    EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
  }
}

TEST_F(SmdiFaults, TheSamplersPacketRequestsAreFollowed) {
  // source holds bytes 1 to 12. stored is the same bytes with each pair swapped, {2,1,4,3,...},
  // which is what the sampler is expected to hold once the send ends.
  std::vector<uint8_t> source(12);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i + 1);
  std::vector<uint8_t> stored(source.size());
  for (size_t i = 0; i < source.size(); i += 2) {
    stored[i] = source[i + 1];
    stored[i + 1] = source[i];
  }
  // Packet 1 asked for twice goes out twice, the same.
  sampler.packetLength = 4;
  sampler.repeatPacket = 1;
  driver.SendSample(batchSend(source));
  run();
  EXPECT_EQ(ends, std::vector<std::string>{"next"});
  // Twelve bytes at four a packet make packets 0, 1 and 2. With packet 1 asked for twice, that is
  // six messages, and messages 3 and 4 are the repeat.
  ASSERT_EQ(sampler.messages().size(), 6u);  // header, begin, 0, 1, 1, 2
  EXPECT_EQ(sampler.messages()[3], sampler.messages()[4]);
  EXPECT_EQ(sampler.samples().at(5).data, stored);

  // A packet skipped would leave a hole: an error, not a corrupt sample.
  ends.clear();
  // Assigning a fresh SimSmdiSampler drops the first send's messages, samples and settings, so
  // packetLength has to be set again.
  sampler = SimSmdiSampler();
  sampler.packetLength = 4;
  sampler.skipPacket = 1;
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(batchSend(source));
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
  EXPECT_EQ(ends, std::vector<std::string>{"failed"});
  // Only the header, the begin and packet 0 reach the sampler. The driver stops rather than send
  // past the gap.
  EXPECT_EQ(sampler.messages().size(), 3u);
}

// Each row changes the sampler or the bus once the transfer has begun. Whatever the cause, Failed
// is called once, IsAborted stays true and the smoother is released. Only the two bus faults show
// a box, so the number of Ok answers queued equals the row's box count.
TEST_F(SmdiFaults, EndsOfABatchSend) {
  struct Row {
    const char* what;
    std::function<void(SmdiFaults&)> arrange;
    std::vector<std::string> boxes;
  };
  const std::vector<Row> rows{
      {"reject", [](SmdiFaults& t) { t.sampler.rejectEverything = true; }, {}},
      {"user abort", [](SmdiFaults& t) { t.driver.Abort(); }, {}},
      {"refused command",
       [](SmdiFaults& t) { t.bus.addFault({aspi::SimBus::FaultKind::Refuse, -1, 0x08, 0, 1}); },
       {transfer::kSamplerCommunicationError}},
      {"illegal request on a packet",
       [](SmdiFaults& t) { t.bus.addFault({aspi::SimBus::FaultKind::CheckCondition, -1, 0x0A, 5, 1}); },
       {transfer::kSamplerCommunicationError}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ends.clear();
    dialogs().reset();
    sampler = SimSmdiSampler();
    sampler.packetLength = 4;
    for (size_t i = 0; i < row.boxes.size(); ++i) dialogs().answer(BoxButton::Ok);
    transfer::SampleSend send = batchSend(kThreeWords);
    driver.SendSample(send);
    // Header and begin-transfer acknowledged: the next step sees the change.
    while (sampler.messages().size() < 2 && !driver.idle()) ASSERT_TRUE(aspi::SimBus::step());
    row.arrange(*this);
    run();
    EXPECT_EQ(boxTexts(), row.boxes);
    EXPECT_EQ(ends, std::vector<std::string>{"failed"});
    EXPECT_TRUE(driver.IsAborted());
    EXPECT_FALSE(smoother.Busy);
  }
}

// Sample 7 (LOOP, ten bytes) received into a document of four bytes: after the wait it
// arrives whole, or the receive fails with the box and the document stays as it was.
void receiveWaitsOrFails(SmdiTransferFixture& t, bool waits) {
  // Clears status and the dialog script. An Ok is queued only when a box is expected. The stream
  // is reset to four 0x5A bytes so an untouched document can be told from a received one.
  t.status.clear();
  dialogs().reset();
  if (!waits) dialogs().answer(BoxButton::Ok);
  t.stream.assign(std::vector<uint8_t>(4, 0x5A));
  Received got;
  t.driver.ReceiveSample(7, got.proc());
  SmdiTransferFixture::run();
  if (waits) {
    ASSERT_FALSE(t.status.empty());
    // On a wait, the first status text is "Waiting..." and no box appears. The ten bytes of LOOP
    // then replace the four.
    EXPECT_EQ(t.status.front(), "Waiting...");
    EXPECT_TRUE(dialogs().boxes().empty());
    EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44099, 10}));
    EXPECT_EQ(t.stream.size(), 10);
  } else {
    EXPECT_EQ(t.boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
    EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(t.stream.size(), 4);
  }
}

// Each row faults the first command with opcode 0x08. BUSY and the not-ready and unit-attention
// sense keys (2 and 6) must make the driver wait and retry. The medium-error key 3 must end the
// receive.
TEST_F(SmdiFaults, ABusyTargetWaitsButOtherCheckConditionsFail) {
  struct Row {
    const char* what;
    aspi::SimBus::FaultKind kind;
    int sense;
    bool waits;
  };
  for (const Row& row : {Row{"busy", aspi::SimBus::FaultKind::Busy, 0, true},
                         Row{"not ready", aspi::SimBus::FaultKind::CheckCondition, 2, true},
                         Row{"unit attention", aspi::SimBus::FaultKind::CheckCondition, 6, true},
                         Row{"medium error", aspi::SimBus::FaultKind::CheckCondition, 3, false}}) {
    SCOPED_TRACE(row.what);
    holdLoop();
    bus.addFault({row.kind, -1, 0x08, row.sense, 1});
    receiveWaitsOrFails(*this, row.waits);
  }
}

// One wait after a packet plus one BUSY command means the receive must resume its own sequence
// twice and still end with every byte. The stored 00 01 ... 09 arrives with each pair swapped.
TEST_F(SmdiFaults, AWaitInAReceiveRepeatsItsOwnReceive) {
  holdLoop();
  sampler.packetLength = 4;
  sampler.waitAfterPacket = 1;
  sampler.busyCommands = 1;
  Received got;
  driver.ReceiveSample(7, got.proc());
  run();
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44099, 10}));
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()),
            hexBytes("01 00 03 02 05 04 07 06 09 08"));
  EXPECT_EQ(std::count(status.begin(), status.end(), "Waiting..."), 2);  // the message, then BUSY
}

// Each row overwrites bytes of the header the sampler returns, at the offset at. The driver must
// refuse from the header alone. Done gets zeros, the stream keeps its four bytes, and the last CDB
// is still the header request.
TEST_F(SmdiFaults, ReceivedHeadersOutOfRangeAreRefused) {
  struct Row {
    const char* what;
    size_t at;
    std::vector<uint8_t> value;
  };
  const std::vector<Row> rows{
      {"three channels", 15, {3}},
      {"no channels", 15, {0}},
      {"eight bits", 14, {8}},
      {"no words", 19, {0, 0, 0, 0}},
      {"period 0", 16, {0, 0, 0}},
      {"over a GiB", 19, {0x20, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    holdLoop();
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    // editHeader is replaced in every row, so each run sees only that row's change.
    sampler.editHeader = [&row](std::vector<uint8_t>& m) {
      std::copy(row.value.begin(), row.value.end(), m.begin() + long(row.at));
    };
    stream.assign(std::vector<uint8_t>(4, 0x5A));
    Received got;
    driver.ReceiveSample(7, got.proc());
    run();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSampleOutOfRange});
    EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(stream.size(), 4);
    EXPECT_EQ(layer->submitted.size() % 2, 0u);
    EXPECT_EQ(cdbs().back(), "08 00 00 01 24 00");  // nothing after the header
  }
}

// The abort comes once data packets are flowing. The driver still sends a closing message to the
// sampler and sets the status to Inactive. Done gets zeros, the stream keeps its four bytes and no
// box appears. The abort flag is clear when the receive has ended, unlike after a failed batch
// send.
TEST_F(SmdiFaults, AUserAbortDuringAReceiveHandsShakesAndCallsDone) {
  holdLoop();
  sampler.packetLength = 4;
  stream.assign(std::vector<uint8_t>(4, 0x5A));
  Received got;
  driver.ReceiveSample(7, got.proc());
  while (sampler.messages().size() < 3) ASSERT_TRUE(aspi::SimBus::step());
  driver.Abort();
  run();
  EXPECT_EQ(sampler.messages().back(), hexBytes("53 4D 44 49 01 05 00 00 00 00 00"));
  EXPECT_EQ(status.back(), "Inactive");
  EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(stream.size(), 4);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_FALSE(driver.IsAborted());
}

// Once three messages are in, every later message gets the same canned packet. The packet number
// the driver receives then no longer matches the one it asked for.
TEST_F(SmdiFaults, ADataPacketOtherThanTheOneAskedForFails) {
  holdLoop();
  sampler.packetLength = 4;
  Received got;
  driver.ReceiveSample(7, got.proc());
  while (sampler.messages().size() < 3) ASSERT_TRUE(aspi::SimBus::step());
  // From here on every message is answered with packet 1 holding two bytes.
  sampler.cannedReply = hexBytes("53 4D 44 49 01 10 00 00 00 00 05 00 00 00 AA BB");
  dialogs().answer(BoxButton::Ok);
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
  EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
}

// The second header must carry nothing of the first, longer name. Byte 36 holds the length 1, byte
// 37 holds 'B', and the 254 bytes from 38 to the end are zero.
TEST_F(SmdiFaults, TheHeaderIsBlankAfterAShorterName) {
  sampler.packetLength = 4;
  transfer::SampleSend send = batchSend(kThreeWords);
  send.Name = "A LONG NAME";
  driver.SendSample(send);
  run();
  send.Name = "B";
  driver.SendSample(send);
  run();
  const auto& second = sampler.samples().at(5).header;
  EXPECT_EQ(second[36], 1);
  EXPECT_EQ(second[37], 'B');
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 38, second.end()), zeros(254));
}

// Both channels' bytes are interleaved in 16 bytes. The stored word count is the byte count after
// smoothing divided by four bytes a frame, which makes it a count per channel. The loop end is one
// less, and the data is words × 4 bytes.
TEST_F(SmdiFaults, LinkedStereoCountsWordsPerChannel) {
  // Two frames; with smoothing on the length comes from the pass itself.
  const std::vector<uint8_t> frames = hexBytes("01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00");
  // Level 0 turns smoothing off and 50 turns it on, so the length is checked on both paths.
  for (const uint8_t level : {uint8_t(0), uint8_t(50)}) {
    SCOPED_TRACE(int(level));
    smoother.SmoothEnabled = level != 0;
    smoother.SmoothPercent = level;
    // A packet length of 0x8000 fits the whole sample into one packet.
    sampler.packetLength = 0x8000;
    transfer::SampleSend send = batchSend(frames);
    send.Channels = 2;
    send.Linked = true;
    send.OutChannels = 2;
    send.Length = 8;  // per channel
    driver.SendSample(send);
    run();
    const auto& stored = sampler.samples().at(5);
    EXPECT_EQ(stored.channels, 2);
    const int64_t expected = analysis::smoothedBytes(16, level) / 4;
    EXPECT_EQ(stored.words, uint32_t(expected));
    EXPECT_EQ(stored.loopEnd, uint32_t(expected - 1));
    EXPECT_EQ(stored.data.size(), size_t(expected * 4));
  }
}

// The sampler behind it, but for the first command of one opcode: CHECK CONDITION with
// these sense bytes, the sampler never seeing that command.
class SenseOnce final : public aspi::SimTarget {
 public:
  // inner_ is a reference, so the wrapped target must outlive the SenseOnce.
  SenseOnce(aspi::SimTarget& inner, uint8_t opcode, std::vector<uint8_t> sense)
      : inner_(inner), opcode_(opcode), sense_(std::move(sense)) {}
  aspi::TargetReply execute(const aspi::Command& command) override {
    // A command passes to the inner target once the fault has been given, or when its CDB is empty
    // or starts with another opcode.
    if (spent_ || command.cdb.empty() || command.cdb[0] != opcode_) return inner_.execute(command);
    spent_ = true;
    // Returns status 0x02 with no data and the given sense. The inner target never sees this
    // command, so its state is as it was.
    return {0x02, {}, sense_};
  }

 private:
  aspi::SimTarget& inner_;
  uint8_t opcode_;
  std::vector<uint8_t> sense_;
  // Set on the first matching command, so later commands with the same opcode go through to the
  // inner target.
  bool spent_ = false;
};

// Fixed format: 70, key in byte 2, additional length 10, ASC and ASCQ in bytes 12 and 13.
std::vector<uint8_t> fixedSense(uint8_t key, uint8_t asc, uint8_t ascq) {
  // Eighteen bytes: byte 7's additional length of 10 counts the bytes after the first 8.
  std::vector<uint8_t> sense(18, 0);
  sense[0] = 0x70;
  sense[2] = key;
  sense[7] = 10;
  sense[12] = asc;
  sense[13] = ascq;
  return sense;
}

// Descriptor format: 72, key, ASC, ASCQ, then four bytes with no descriptors.
std::vector<uint8_t> descriptorSense(uint8_t key, uint8_t asc, uint8_t ascq) {
  return {0x72, key, asc, ascq, 0, 0, 0, 0};
}

// Not ready and unit attention wait, whatever the format of their sense; every other key
// ends the exchange, also where its ASC's low bits look like one of those keys.
TEST_F(SmdiFaults, SenseInEitherFormatDecidesTheWait) {
  // The descriptor rows at 0x26 and 0x32 have ASC low nibbles 6 and 2, the same values as the
  // waiting keys. They must still fail, because only the key byte decides.
  struct Row {
    const char* what;
    std::vector<uint8_t> sense;
    bool waits;
  };
  const std::vector<Row> rows{
      {"fixed, not ready, becoming ready", fixedSense(0x02, 0x04, 0x01), true},
      {"descriptor, not ready, becoming ready", descriptorSense(0x02, 0x04, 0x01), true},
      {"fixed, unit attention, power on", fixedSense(0x06, 0x29, 0x00), true},
      {"descriptor, unit attention, power on", descriptorSense(0x06, 0x29, 0x00), true},
      {"deferred descriptor, not ready", {0x73, 0x02, 0x04, 0x01, 0, 0, 0, 0}, true},
      {"fixed, medium error", fixedSense(0x03, 0x11, 0x00), false},
      {"descriptor, medium error, no spare", descriptorSense(0x03, 0x32, 0x00), false},
      {"fixed, illegal request", fixedSense(0x05, 0x24, 0x00), false},
      {"descriptor, illegal request", descriptorSense(0x05, 0x26, 0x00), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sampler = SimSmdiSampler();
    holdLoop();
    // target is a local, so the sampler is put back at adapter 0, target 2 before it goes out of
    // scope. The fresh sampler per row drops earlier messages.
    SenseOnce target(sampler, 0x08, row.sense);
    bus.setTarget(0, 2, &target);
    receiveWaitsOrFails(*this, row.waits);
    bus.setTarget(0, 2, &sampler);
  }
}

}  // namespace
