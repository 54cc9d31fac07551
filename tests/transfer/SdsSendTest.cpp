// Sending by the Sample Dump Standard against the simulated sampler: the exact blocks,
// the handshakes (WAIT, NAK, strangers, echoes, CANCEL), open loop's pacing, the
// refusals before any device opens, the end of a send, a batch that goes on from Next,
// and the logged blocks as python3-mido reads them.

#include "SdsFixture.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "support/MidoSyx.h"

namespace {

using namespace testing_support;
using platform::midi::Direction;
using platform::midi::loopback;
using transfer::SampleSend;

// Sends to the simulated sampler over the loopback. ends and closedAtEnd record each batch end and
// whether, at that moment, both devices were closed and the thread had ended.
class SdsSend : public SdsFixture {
 public:
  // A send of the document stream, mono; the window's thread stands by to be resumed.
  SampleSend documentSend(const std::vector<int16_t>& samples, int32_t number, uint32_t rate) {
    // Reads from the document stream. waiting stands for the window's thread, which the driver
    // resumes after a delay once the send is over.
    stream.assign(pcm16(samples));
    waiting.start();
    driver.SetBatchThread(&waiting);
    SampleSend send;
    send.Name = "A";
    send.Number = number;
    // Length is in bytes, two for each 16-bit word.
    send.Length = int32_t(samples.size() * 2);
    send.Rate = rate;
    send.RegionOnly = true;
    return send;
  }
  // A batch send reads the alt stream and reports its end through Next or Failed, and endedWith
  // records each of them.
  SampleSend batchSend(const std::vector<int16_t>& samples, int32_t number, uint32_t rate) {
    alt.assign(pcm16(samples));
    driver.SetAltStream(&alt);
    SampleSend send;
    send.Number = number;
    send.Length = int32_t(samples.size() * 2);
    send.Rate = rate;
    send.RegionOnly = true;
    send.Batch = true;
    send.Next = [this] { endedWith("next"); };
    send.Failed = [this] { endedWith("failed"); };
    return send;
  }
  void endedWith(const std::string& end) {
    ends.push_back(end);
    // Both devices closed and the thread gone before the batch goes on.
    closedAtEnd.push_back(!loopback().isOpen(Direction::Input, 0) &&
                          !loopback().isOpen(Direction::Output, 0) && !driver.transferRunning());
  }
  // Counts the sent blocks whose fourth byte, the message type after F0 7E and the channel, equals
  // kind.
  size_t countKind(uint8_t kind) const {
    return size_t(std::count_if(link->sent.begin(), link->sent.end(), [kind](const SimSdsLink::Block& b) {
      return b.bytes.size() > 3 && b.bytes[3] == kind;
    }));
  }

  WaitingThread waiting;
  std::vector<std::string> ends;
  std::vector<bool> closedAtEnd;
};

// The header worked through: number 02 00, 16 bits (10), period 14 31 01 = 20 + 49·128 + 16384 =
// 22676 ns, length 3 words, loop start 0, loop end 3, loop type 7F.
const Bytes kScenario1Header = hexBytes("F0 7E 00 01 02 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7");
// Each word is offset by 0x8000 and left-justified in 21 bits: 0 → 0x8000 → 40 00 00, -32768 → 00
// 00 00, 32767 → 0xFFFF → 7F 7F 60. The other 111 of the 120 data bytes are zero, followed by
// checksum 5C and F7.
Bytes scenario1Packet() {
  return hexBytes("F0 7E 00 02 00 40 00 00 00 00 00 7F 7F 60") + zeros(111) + hexBytes("5C F7");
}

TEST_F(SdsSend, ShortSampleGoesOutAsHeaderAndOnePaddedPacketThenResumesAfterTheWait) {
  driver.SendSample(documentSend({0, -32768, 32767}, 2, 44100));
  // Closed loop opens the input as soon as the send starts, to hear the ACKs.
  ASSERT_TRUE(loopback().isOpen(Direction::Input, 0));
  ASSERT_TRUE(runUntil([this] { return hasStatus("Inactive"); }));

  ASSERT_EQ(sentBytes(), (std::vector<Bytes>{kScenario1Header, scenario1Packet()}));
  // 148 bytes: 21 for the header and 127 for the packet (5 before the data, 120 data bytes, the
  // checksum and F7).
  EXPECT_EQ(kScenario1Header.size() + scenario1Packet().size(), 148u);
  // Repeats in a row fold into one, so the whole send shows only 0.00% before it ends.
  EXPECT_EQ(statusSteps(), (std::vector<std::string>{"Sending: 0.00%", "Inactive"}));
  EXPECT_FALSE(loopback().isOpen(Direction::Input, 0));
  EXPECT_FALSE(loopback().isOpen(Direction::Output, 0));
  ASSERT_EQ(sim.samples().count(2), 1u);
  EXPECT_EQ(sim.samples().at(2).words, (std::vector<int16_t>{0, -32768, 32767}));
  EXPECT_TRUE(sim.violations().empty());

  // The window's thread is resumed 1.5 s after the end, not at it.
  const int64_t endedAt = statusAt.back();
  // The thread is not resumed at the end itself: the next timer step lands exactly 1.5 s later,
  // and only then does the wake arrive.
  EXPECT_EQ(waiting.wakes, 0);
  ASSERT_TRUE(platform::timers().step());
  EXPECT_EQ(platform::timers().nowMicros() - endedAt, 1500000);
  EXPECT_TRUE(serveFor([this] { return waiting.wakes == 1; }));
  EXPECT_FALSE(driver.IsAborted());
}

TEST_F(SdsSend, RampOnChannel16InThreePacketsAndTheBatchGoesOnOnlyAfterEverythingClosed) {
  // Channel 16 travels as 0F in the third byte of every block.
  useProfile(16, false);
  std::vector<int16_t> ramp;
  for (int i = 0; i < 100; ++i) ramp.push_back(int16_t(661 * i - 32768));
  driver.SendSample(batchSend(ramp, 0, 48000));
  settleAll();

  const std::vector<Bytes> sent = sentBytes();
  ASSERT_EQ(sent.size(), 4u);
  // 64 = 100 words, and the loop end is 64 too. The period 61 22 01 = 20833 ns, from 1e9 / 48000 =
  // 20833.3 rounded.
  EXPECT_EQ(sent[0], hexBytes("F0 7E 0F 01 00 00 10 61 22 01 64 00 00 00 00 00 64 00 00 7F F7"));
  // Each packet starts with two words. Packet 00 holds words 0 to 39, and word 1 = -32107 + 0x8000
  // = 0x0295 → 01 25 20. Packet 01 starts at word 40 = -6328 + 0x8000 = 0x6748 → 33 52 00.
  const std::vector<Bytes> starts{hexBytes("F0 7E 0F 02 00 00 00 00 01 25 20"),
                                  hexBytes("F0 7E 0F 02 01 33 52 00 34 77 20"),
                                  hexBytes("F0 7E 0F 02 02 67 24 00 68 49 20")};
  const Bytes checksums = hexBytes("5F 06 7A");
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const Bytes& packet = sent[p + 1];
    ASSERT_EQ(packet.size(), 127u);
    EXPECT_TRUE(std::equal(starts[p].begin(), starts[p].end(), packet.begin()));
    EXPECT_EQ(packet[125], checksums[p]);
    EXPECT_EQ(packet[126], 0xF7);
  }
  const Bytes& last = sent[3];
  // Packet 02 holds words 80 to 99 in 60 bytes. Word 99 = 32671 → 0xFF9F → 7F 67 60 at data
  // offsets 57 to 59, followed by 60 zero bytes of padding.
  EXPECT_EQ(Bytes(last.begin() + 5 + 57, last.begin() + 5 + 60), hexBytes("7F 67 60"));
  EXPECT_EQ(Bytes(last.begin() + 5 + 60, last.begin() + 125), zeros(60));
  EXPECT_EQ(sim.samples().at(0).words, ramp);

  // Next comes once, and only after both devices have closed and the thread has ended.
  EXPECT_EQ(ends, (std::vector<std::string>{"next"}));
  EXPECT_EQ(closedAtEnd, (std::vector<bool>{true}));
  EXPECT_TRUE(sim.violations().empty());
}

// The simulated sampler's logs of both sends above as .syx files, read by Debian's
// python3-mido: every block found, whole and in order, F0 … F7 with data below 80h.
TEST_F(SdsSend, LogsOfTheSendsReadByMido) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 100; ++i) ramp.push_back(int16_t(661 * i - 32768));
  struct Row {
    const char* name;
    uint8_t channel;
    std::vector<int16_t> words;
    uint32_t rate;
    std::vector<size_t> lengths;  // header, ACK, then each packet and its ACK
  };
  const Row rows[] = {
      {"three words", 1, {0, -32768, 32767}, 44100, {21, 6, 127, 6}},
      {"ramp on channel 16", 16, ramp, 48000, {21, 6, 127, 6, 127, 6, 127, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh sampler for each row, so its log holds only that row's send.
    sim = SimSdsSampler();
    useProfile(row.channel, false);
    driver.SendSample(batchSend(row.words, 2, row.rate));
    settleAll();
    ASSERT_EQ(ends.size(), 1u);
    // Cleared so that the next row's check sees only its own end.
    ends.clear();

    const MidoSyxResult read = midoReadSyx(sim.syx());
    if (!read.skipReason.empty()) GTEST_SKIP() << read.skipReason;
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.lengths(), row.lengths);
    EXPECT_TRUE(read.allFramed());
  }
}

TEST_F(SdsSend, WaitHoldsUntilTheAckAndNakResendsThePacket) {
  // The sampler answers the header with WAIT and sends the ACK 500 ms later. It NAKs the first
  // copy of packet 0.
  sim.waitAfter = SimSdsSampler::kHeader;
  sim.waitMs = 500;
  sim.nakPacket = 0;
  driver.SendSample(documentSend({0, -32768, 32767}, 2, 44100));
  ASSERT_TRUE(runUntil([this] { return hasStatus("Inactive"); }));

  // Header, packet, then the packet again after the NAK; the WAIT itself causes no resend.
  ASSERT_EQ(sentBytes(), (std::vector<Bytes>{kScenario1Header, scenario1Packet(), scenario1Packet()}));
  // The packet leaves only with the ACK that follows the WAIT.
  EXPECT_GE(link->sent[1].atMicros - link->sent[0].atMicros, 500000);
  EXPECT_TRUE(hasStatus("Resending packet 0"));
  EXPECT_EQ(sim.samples().at(2).words, (std::vector<int16_t>{0, -32768, 32767}));
  EXPECT_TRUE(sim.violations().empty());
}

TEST_F(SdsSend, StrangersAndEchoesNeverResend) {
  // A block from another source arrives at packet 0, and every block comes back as an echo;
  // neither counts as a NAK.
  sim.foreignAt = 0;
  sim.echo = true;
  driver.SendSample(documentSend({0, -32768, 32767}, 2, 44100));
  ASSERT_TRUE(runUntil([this] { return hasStatus("Inactive"); }));

  EXPECT_EQ(sentBytes(), (std::vector<Bytes>{kScenario1Header, scenario1Packet()}));
  EXPECT_FALSE(std::any_of(status.begin(), status.end(),
                           [](const std::string& s) { return s.rfind("Resending", 0) == 0; }));
  EXPECT_GE(link->pushed.size(), 3u);  // the stranger and both echoes did arrive
}

TEST_F(SdsSend, OpenLoopPausesAfterTheHeaderThenFollowsEachOutput) {
  // Open loop opens no input, so the sender paces itself by time instead of by ACKs.
  useProfile(1, true);
  std::vector<int16_t> samples;
  for (int i = 0; i < 50; ++i) samples.push_back(int16_t(i * 1000 - 20000));
  driver.SendSample(documentSend(samples, 3, 44100));
  // Checked right after SendSample: only the output is open.
  EXPECT_FALSE(loopback().isOpen(Direction::Input, 0));
  EXPECT_TRUE(loopback().isOpen(Direction::Output, 0));
  ASSERT_TRUE(runUntil([this] { return hasStatus("Inactive"); }));

  ASSERT_EQ(link->sent.size(), 3u);
  // Header out at 21 × 320 µs; the first packet is sent 2 s later and takes 127 × 320 µs.
  EXPECT_EQ(link->sent[0].atMicros, 6720);
  // Each later packet ends one 127-byte wire time, 40640 µs, after the one before it.
  EXPECT_EQ(link->sent[1].atMicros, 6720 + 2000000 + 40640);
  EXPECT_EQ(link->sent[2].atMicros, 6720 + 2000000 + 2 * 40640);
  // Open loop sends no CANCEL in this run.
  EXPECT_EQ(countKind(transfer::kSdsCancel), 0u);
  EXPECT_EQ(sim.samples().at(3).words, samples);
}

TEST_F(SdsSend, SamplerCancelEndsABatchSendWithOurCancelAndFailed) {
  // The sampler sends CANCEL in place of the ACK of packet 0.
  sim.cancelAt = 0;
  std::vector<int16_t> samples(100, 7);
  driver.SendSample(batchSend(samples, 11, 44100));
  settleAll();

  const std::vector<Bytes> sent = sentBytes();
  ASSERT_EQ(sent.size(), 3u);
  // Our CANCEL carries 01 after the sampler cancelled at packet 00. The send then ends through
  // Failed, with the driver marked aborted.
  EXPECT_EQ(sent[2], hexBytes("F0 7E 00 7D 01 F7"));
  EXPECT_EQ(ends, (std::vector<std::string>{"failed"}));
  EXPECT_EQ(closedAtEnd, (std::vector<bool>{true}));
  EXPECT_TRUE(driver.IsAborted());
}

// The batch window's part: each Next starts the next file's SendSample from inside the
// driver's end of the one before; the sampler cancels the file the row names.
TEST_F(SdsSend, ABatchGoesOnFromNextAndStopsAtTheFileTheSamplerCancels) {
  struct File {
    int32_t number;
    std::vector<int16_t> words;
  };
  // At 40 words a packet, 40 words take 1 packet, 100 words take 3 and 3 words take 1.
  std::vector<File> files{{10, {}}, {11, {}}, {12, {1, -2, 3}}};
  for (int i = 0; i < 40; ++i) files[0].words.push_back(int16_t(811 * i - 16000));
  for (int i = 0; i < 100; ++i) files[1].words.push_back(int16_t(-300 * i));
  // 44100 Hz: period 22676 ns = 14 31 01; loop end = length.
  const Bytes headers[] = {
      hexBytes("F0 7E 00 01 0A 00 10 14 31 01 28 00 00 00 00 00 28 00 00 7F F7"),
      hexBytes("F0 7E 00 01 0B 00 10 14 31 01 64 00 00 00 00 00 64 00 00 7F F7"),
      hexBytes("F0 7E 00 01 0C 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7"),
  };
  struct Row {
    const char* name;
    std::optional<size_t> cancelledFile;
    std::vector<std::string> ends;
    std::vector<size_t> headersSent;  // which files' headers went out
    size_t packets;
    std::vector<size_t> stored;
  };
  // All stored gives 1 + 3 + 1 packets. With file 2 cancelled, 1 packet comes from the first file
  // and 2 from the second before the cancel.
  const Row rows[] = {
      {"all stored", std::nullopt, {"next", "next", "next"}, {0, 1, 2}, 1 + 3 + 1, {0, 1, 2}},
      // CANCEL in place of the ACK of file 2's packet 01: ours carries 02.
      {"file 2 cancelled", 1, {"next", "failed"}, {0, 1}, 1 + 2, {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim = SimSdsSampler();
    link->sent.clear();
    ends.clear();
    closedAtEnd.clear();
    std::vector<bool> openedAtStart;
    std::vector<bool> closedAtStart;
    // Starts file i; its Next records the end and then starts file i + 1. That start runs inside
    // the driver's end of file i, while that end call is still on the stack.
    std::function<void(size_t)> startFile = [&](size_t i) {
      if (i >= files.size()) return;
      // Only the named file gets a cancel, at its packet 01; every other file runs through.
      sim.cancelAt = row.cancelledFile == i ? std::optional<int>(1) : std::nullopt;
      SampleSend send = batchSend(files[i].words, files[i].number, 44100);
      send.Next = [&, i] {
        endedWith("next");
        startFile(i + 1);
      };
      // Taken before SendSample: the previous file's devices must already be closed here.
      closedAtStart.push_back(!loopback().isOpen(Direction::Input, 0) &&
                              !loopback().isOpen(Direction::Output, 0));
      driver.SendSample(send);
      // Taken right after: SendSample has opened both devices and started the thread by the time
      // it returns.
      openedAtStart.push_back(loopback().isOpen(Direction::Input, 0) &&
                              loopback().isOpen(Direction::Output, 0) && driver.transferRunning());
    };
    startFile(0);
    settleAll();

    EXPECT_EQ(ends, row.ends);
    // Next and Failed come with both devices closed and the thread ended, so each
    // file's devices open only after the previous file's have closed, and stay open.
    EXPECT_EQ(closedAtEnd, std::vector<bool>(row.ends.size(), true));
    EXPECT_EQ(closedAtStart, std::vector<bool>(row.headersSent.size(), true));
    EXPECT_EQ(openedAtStart, std::vector<bool>(row.headersSent.size(), true));
    std::vector<Bytes> headersOut;
    for (const SimSdsLink::Block& b : link->sent)
      if (b.bytes.size() > 3 && b.bytes[3] == transfer::kSdsHeader) headersOut.push_back(b.bytes);
    std::vector<Bytes> expectedHeaders;
    for (const size_t f : row.headersSent) expectedHeaders.push_back(headers[f]);
    EXPECT_EQ(headersOut, expectedHeaders);
    EXPECT_EQ(countKind(transfer::kSdsPacket), row.packets);
    for (const size_t f : row.stored) {
      SCOPED_TRACE(files[f].number);
      ASSERT_EQ(sim.samples().count(uint32_t(files[f].number)), 1u);
      EXPECT_EQ(sim.samples().at(uint32_t(files[f].number)).words, files[f].words);
    }
    EXPECT_EQ(sim.samples().size(), row.stored.size());
    if (row.cancelledFile) {
      // Our CANCEL, carrying 02, answers the sampler's cancel and is the last block sent.
      EXPECT_EQ(sentBytes().back(), hexBytes("F0 7E 00 7D 02 F7"));
      EXPECT_EQ(countKind(transfer::kSdsCancel), 1u);
      EXPECT_TRUE(driver.IsAborted());
    } else {
      EXPECT_EQ(countKind(transfer::kSdsCancel), 0u);
      EXPECT_TRUE(sim.violations().empty());
    }
    EXPECT_FALSE(driver.transferRunning());
    // After either kind of end, the smoother is no longer busy.
    EXPECT_FALSE(smoother.Busy);
  }
}

// Each row breaks one limit. The driver shows an error box, marks itself aborted and resumes the
// window's thread, all without opening a device.
TEST_F(SdsSend, WhatTheProtocolCannotCarryIsRefusedBeforeAnyDeviceOpens) {
  struct Row {
    const char* name;
    int32_t number;
    uint32_t rate;
    uint8_t channel;
    size_t words;
    const char* box;
  };
  // 16386 is past 14 bits, and channels 0 and 17 fall outside 1–16. 400 Hz needs a period of
  // 2,500,000 ns, more than the header's 21-bit field holds. 2097152 words is one past the largest
  // 21-bit length.
  const Row rows[] = {
      {"number 16386", 16386, 44100, 1, 3, transfer::kSdsNumberOutOfRange},
      {"number -5", -5, 44100, 1, 3, transfer::kSdsNumberOutOfRange},
      {"400 Hz", 2, 400, 1, 3, transfer::kSdsRateOutOfRange},
      {"channel 0", 2, 44100, 0, 3, transfer::kSdsBadChannel},
      {"channel 17", 2, 44100, 17, 3, transfer::kSdsBadChannel},
      {"2097152 words", 2, 44100, 1, 2097152, transfer::kSdsTooLong},
  };
  int resumes = 0;
  waiting.start();
  driver.SetBatchThread(&waiting);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    // The sampler is set from a valid channel so that channel 0 never becomes 0 - 1 in
    // sim.channel; only the driver's profile gets the row's raw channel.
    useProfile(row.channel == 0 ? 1 : row.channel, false);
    transfer::TSamplerProfile profile = driver.profile();
    profile.MidiChannel = row.channel;
    driver.SetProfile(profile);
    // Zeroed samples at two bytes per word; the longest row needs 4 MiB.
    stream.assign(Bytes(row.words * 2, 0));
    SampleSend send;
    send.Number = row.number;
    send.Length = int32_t(row.words * 2);
    send.Rate = row.rate;
    dialogs().answer(platform::BoxButton::Ok);
    driver.SendSample(send);

    EXPECT_EQ(boxTexts(), (std::vector<std::string>{row.box}));
    EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Error);
    EXPECT_TRUE(driver.IsAborted());
    EXPECT_FALSE(loopback().isOpen(Direction::Output, 0));
    EXPECT_FALSE(loopback().isOpen(Direction::Input, 0));
    EXPECT_FALSE(driver.transferRunning());
    // Each refusal resumes the window's thread once, so wakes rises by one per row.
    ++resumes;
    EXPECT_TRUE(serveFor([&] { return waiting.wakes == resumes; }));
    EXPECT_FALSE(smoother.Busy);
  }
  // Runs out any timers still left, then confirms that no block ever went out.
  settleAll();
  EXPECT_TRUE(link->sent.empty());
}

TEST_F(SdsSend, Rate96000GoesOutWithItsRoundedPeriod) {
  // At 96000 Hz the period is 1e9 / 96000 = 10416.7 ns, rounded to 10417 = 0x31 + 0x51·128. It is
  // stored as 31 51 00 in header bytes 7 to 9.
  driver.SendSample(documentSend({1, 2, 3}, 2, 96000));
  ASSERT_TRUE(runUntil([this] { return hasStatus("Inactive"); }));
  ASSERT_FALSE(link->sent.empty());
  const Bytes& header = link->sent[0].bytes;
  ASSERT_EQ(header.size(), 21u);
  EXPECT_EQ(Bytes(header.begin() + 7, header.begin() + 10), hexBytes("31 51 00"));
}

}  // namespace
