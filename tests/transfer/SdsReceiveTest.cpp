// Receiving by the Sample Dump Standard from the simulated sampler: a requested dump
// with a damaged packet, headers we refuse, an abort before anything came, and an
// unasked open-loop dump. Only the stream given for the receive is written; the logged
// blocks as python3-mido reads them.

#include "SdsFixture.h"

#include "support/MidoSyx.h"

namespace {

using namespace testing_support;
using platform::midi::Direction;
using platform::midi::loopback;

// Receives into the fixture's stream from samples stored in the simulated sampler. received
// records the callback the receive reports its end through.
class SdsReceive : public SdsFixture {
 public:
  // These are the shared ramp's words cut to the given count. Word 0 is -32768 and word 99 is
  // 32671, so 100 words span nearly the whole 16-bit range.
  static std::vector<int16_t> ramp(int words) {
    std::vector<int16_t> out;
    for (int i = 0; i < words; ++i) out.push_back(int16_t(661 * i - 32768));
    return out;
  }
  // Stores a ramp under the given number and period. Loop type 0x00 shows up as the byte before F7
  // in the header the sampler pushes.
  void hold(uint32_t number, int words, uint32_t period) {
    SimSdsSampler::Sample sample = SimSdsSampler::sample(ramp(words), period);
    sample.loopType = 0x00;
    sim.store(number, sample);
  }
  Received received;
};

TEST_F(SdsReceive, RequestedDumpIsAcknowledgedPacketByPacketAndADamagedOneAskedAgain) {
  // 100 words at a period of 22676 ns; the sampler spoils the checksum of packet 01 the first time
  // it sends it.
  hold(5, 100, 22676);
  sim.badChecksumAt = 1;
  driver.ReceiveSample(5, received.proc());
  settleAll();

  // A dump request for number 5 goes out first. Then come ACK 00 for the header and ACK 00 again
  // for packet 00, NAK 01 for the damaged packet, ACK 01 for its resend and ACK 02. The fifth byte
  // of each handshake carries the packet number it answers.
  EXPECT_EQ(sentBytes(), (std::vector<Bytes>{
                             hexBytes("F0 7E 00 03 05 00 F7"),
                             hexBytes("F0 7E 00 7F 00 F7"),  // the header
                             hexBytes("F0 7E 00 7F 00 F7"),
                             hexBytes("F0 7E 00 7E 01 F7"),
                             hexBytes("F0 7E 00 7F 01 F7"),
                             hexBytes("F0 7E 00 7F 02 F7"),
                         }));
  ASSERT_GE(link->pushed.size(), 5u);
  EXPECT_EQ(link->pushed[0].bytes,
            hexBytes("F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7"));
  // Byte 125 of each 127-byte packet is its checksum, so the damaged copy of 01 and its good
  // resend show different values there.
  EXPECT_EQ(link->pushed[1].bytes[125], 0x50);
  EXPECT_EQ(link->pushed[2].bytes[125], 0x08);  // p01 damaged
  EXPECT_EQ(link->pushed[3].bytes[125], 0x09);
  EXPECT_EQ(link->pushed[4].bytes[125], 0x75);

  // 200 bytes is 100 words at two bytes each; the damaged copy adds nothing.
  ASSERT_EQ(stream.size(), 200);
  const Bytes bytes(stream.data(), stream.data() + stream.size());
  // Worked example: word 1 = 661 - 32768 = -32107, which is 33429 = 0x8295 as uint16 and is stored
  // as 95 82. Word 99 = 32671 = 0x7F9F is stored as 9F 7F.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), hexBytes("00 80 95 82 2A 85"));
  EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), hexBytes("9F 7F"));
  EXPECT_EQ(bytes, pcm16(ramp(100)));
  EXPECT_EQ(received.calls, 1);
  // The callback gets 1, then the rate from the period rounded (1e9 / 22676 ≈ 44099.4 → 44099),
  // then the byte count.
  EXPECT_EQ(received.args, (std::vector<int64_t>{1, 44099, 200}));
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.front(), "Waiting...");
  // A 16-bit word takes three of a packet's 120 data bytes, so a packet holds 40 words. After
  // packet 00, 40 of 100 words gives 40.00%.
  EXPECT_TRUE(hasStatus("Receiving: 40.00%"));
  EXPECT_TRUE(hasStatus("Error in packet:1"));
  EXPECT_EQ(status.back(), "Inactive");
  // Both loopback devices are closed once the receive is over.
  EXPECT_FALSE(loopback().isOpen(Direction::Input, 0));
  EXPECT_FALSE(loopback().isOpen(Direction::Output, 0));
  EXPECT_TRUE(sim.violations().empty());
}

// The simulated sampler's log of that receive as a .syx file, read by Debian's
// python3-mido: every block found, whole and in order, F0 … F7 with data below 80h.
TEST_F(SdsReceive, LogOfTheRequestedDumpReadByMido) {
  hold(5, 100, 22676);
  sim.badChecksumAt = 1;
  driver.ReceiveSample(5, received.proc());
  settleAll();
  ASSERT_EQ(received.calls, 1);

  // When the helper cannot read the log it gives a skip reason, and the test skips instead of
  // failing.
  const MidoSyxResult read = midoReadSyx(sim.syx());
  if (!read.skipReason.empty()) GTEST_SKIP() << read.skipReason;
  ASSERT_TRUE(read.error.empty()) << read.error;
  // Request, header, ACK; p00, ACK; p01 damaged, NAK; p01, ACK; p02, ACK.
  EXPECT_EQ(read.lengths(), (std::vector<size_t>{7, 21, 6, 127, 6, 127, 6, 127, 6, 127, 6}));
  EXPECT_TRUE(read.allFramed());
}

// Each row spoils one header field. The receive answers that header with CANCEL and no ACK, shows
// the row's box, calls back with zeros and leaves the stream as it was.
TEST_F(SdsReceive, RefusedHeaderIsCancelledWithoutAckAndFails) {
  struct Row {
    const char* name;
    std::optional<uint8_t> bits;
    std::optional<uint32_t> words;
    std::optional<uint32_t> period;
    const char* box;
  };
  const Row rows[] = {
      {"format 12", 12, std::nullopt, std::nullopt, transfer::kSdsBadFormat},
      {"length 0", std::nullopt, 0u, std::nullopt, transfer::kSdsBadHeader},
      {"period 0", std::nullopt, std::nullopt, 0u, transfer::kSdsBadHeader},
  };
  hold(0, 100, 22676);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    link->sent.clear();
    link->pushed.clear();
    // A fresh record for each row, so args holds only this row's callback.
    received = {};
    sim.headerBits = row.bits;
    sim.headerWords = row.words;
    sim.headerPeriod = row.period;
    // The stream is filled beforehand so that leaving it untouched can be checked afterward.
    const Bytes before = pcm16({1, 2, 3});
    stream.assign(before);
    // Queues the OK press for the error box the refusal shows.
    dialogs().answer(platform::BoxButton::Ok);
    driver.ReceiveSample(0, received.proc());
    settleAll();

    EXPECT_EQ(sentBytes(), (std::vector<Bytes>{hexBytes("F0 7E 00 03 00 00 F7"),
                                                hexBytes("F0 7E 00 7D 01 F7")}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{row.box}));
    EXPECT_EQ(received.args, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(Bytes(stream.data(), stream.data() + stream.size()), before);
    // A refused header does not leave the driver aborted, unlike the sender's refusals.
    EXPECT_FALSE(driver.IsAborted());
  }
}

TEST_F(SdsReceive, AbortBeforeAnyHeaderCancelsAndLeavesTheStreamAlone) {
  // The sampler ignores the request, so the receive stays at Waiting... until it is aborted.
  sim.silent = true;
  const Bytes before = pcm16({100, -100, 5});
  stream.assign(before);
  driver.ReceiveSample(5, received.proc());
  runUntil([this] { return hasStatus("Waiting..."); });
  // Nothing is reported before the abort; the callback comes once after it, with zeros.
  EXPECT_EQ(received.calls, 0);
  driver.Abort();
  settleAll();

  EXPECT_EQ(sentBytes(), (std::vector<Bytes>{hexBytes("F0 7E 00 03 05 00 F7"),
                                              hexBytes("F0 7E 00 7D 01 F7")}));
  EXPECT_EQ(received.calls, 1);
  EXPECT_EQ(received.args, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(Bytes(stream.data(), stream.data() + stream.size()), before);
  EXPECT_EQ(status.back(), "Inactive");
}

// In open loop, number 100000 starts a receive that sends no request and opens no output. It waits
// for a dump that the sampler starts by itself.
TEST_F(SdsReceive, OpenLoopWaitForSendKeepsADamagedPacketAndWarns) {
  useProfile(1, true);
  hold(0, 80, 20833);
  sim.badChecksumAt = 1;
  dialogs().answer(platform::BoxButton::Ok);
  driver.ReceiveSample(100000, received.proc());
  EXPECT_FALSE(loopback().isOpen(Direction::Output, 0));
  runUntil([this] { return hasStatus("Waiting..."); });
  // Starts the unasked dump of sample 0 at the current manual time.
  sim.startDump(0, platform::timers().now());
  link->carry();
  settleAll();

  // Nothing goes back in open loop: no request, no ACK, and no NAK for the damaged packet.
  EXPECT_TRUE(link->sent.empty());
  ASSERT_GE(link->pushed.size(), 3u);
  // The header is for 80 words (0x50). The period 61 22 01 = 97 + 34·128 + 1·16384 = 20833 ns.
  EXPECT_EQ(link->pushed[0].bytes,
            hexBytes("F0 7E 00 01 00 00 10 61 22 01 50 00 00 00 00 00 4F 00 00 00 F7"));
  EXPECT_EQ(Bytes(stream.data(), stream.data() + stream.size()), pcm16(ramp(80)));
  // 1e9 / 20833 ≈ 48000.8, rounded to 48001. 160 bytes is 80 words, with the damaged packet kept.
  EXPECT_EQ(received.args, (std::vector<int64_t>{1, 48001, 160}));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Sample received with damaged packets: 1"}));
  EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Warning);
}

TEST_F(SdsReceive, NumbersOutsideTheProtocolAreRefusedBeforeAnyDeviceOpens) {
  // 16384 is the first number past 14 bits and -1 is below zero. 100000 + 16384 is past the same
  // limit in the open-loop range.
  for (const int32_t number : {16384, -1, 100000 + 16384}) {
    SCOPED_TRACE(number);
    dialogs().reset();
    received = {};
    dialogs().answer(platform::BoxButton::Ok);
    driver.ReceiveSample(number, received.proc());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{transfer::kSdsNumberOutOfRange}));
    EXPECT_EQ(received.args, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_FALSE(loopback().isOpen(Direction::Input, 0));
    // The refusal comes before any thread starts, and no row sends anything.
    EXPECT_FALSE(driver.transferRunning());
  }
  EXPECT_TRUE(link->sent.empty());
}

}  // namespace
