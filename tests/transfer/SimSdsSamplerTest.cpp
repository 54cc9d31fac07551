// The simulated Sample Dump sampler against messages written out by hand: what it
// answers as a receiver and as a sender, its faults, and its log.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/MidoSyx.h"
#include "support/SimSdsSampler.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "transfer/SdsRamp.h"
#include "transfer/SmdiFixture.h"

namespace {

using testing_support::hexBytes;
using testing_support::SimSdsSampler;
using testing_support::zeros;
using testing_support::operator+;
using testing_support::ramp;
using Bytes = std::vector<uint8_t>;

// Formats bytes as upper-case two-digit hex joined by single spaces, the same form hexBytes reads,
// so an answer can be compared with a hand-written string; {F0h, 7Eh} gives "F0 7E", and no bytes
// give an empty string.
std::string hexOf(const Bytes& bytes) {
  std::string out;
  // Four chars hold two hex digits and the terminator, and snprintf is bounded by sizeof cell, so
  // a byte can never write past it.
  char cell[4];
  for (const uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X", b);
    // The space goes in only before the second and later bytes, so the string has no leading or
    // trailing space.
    if (!out.empty()) out += ' ';
    out += cell;
  }
  return out;
}

// "t: bytes" for each answer, short enough to read in a failure.
std::vector<std::string> answers(SimSdsSampler& sim) {
  std::vector<std::string> out;
  // Each reply becomes "time: hex". The tests below rely on each takeReplies call returning only
  // the replies not taken before.
  for (const auto& reply : sim.takeReplies()) out.push_back(std::to_string(reply.timeMs) + ": " + hexOf(reply.bytes));
  return out;
}

// Number 2, 44100 Hz, [0, −32768, 32767] as a driver sends them.
const Bytes kHeader2 = hexBytes("F0 7E 00 01 02 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7");
// Words go out as offset binary in three 7-bit groups, most significant first: 0 plus 8000h gives
// 40 00 00, −32768 gives 00 00 00 and 32767 (FFFFh) gives 7F 7F 60. 14 bytes, 111 zeros and 5C F7
// make 127 bytes, with the checksum at index 125. It is the XOR of 7E through the last data byte:
// 7E^00^02^00 = 7C, the data XOR to 40^7F^7F^60 = 20, and 7C^20 = 5C.
const Bytes kPacket2 = hexBytes("F0 7E 00 02 00 40 00 00 00 00 00 7F 7F 60") + zeros(111) + hexBytes("5C F7");


// ACK is 7F, NAK 7E, CANCEL 7D and WAIT 7C. In the stored rows the sampler has accepted the header
// and the one packet that three words need.
TEST(SimSdsSampler, ReceivesAndAnswers) {
  struct Row {
    const char* what;
    std::function<void(SimSdsSampler&)> knobs;
    std::vector<Bytes> sent;  // at t = 10, 20, …
    std::vector<std::string> answers;
    bool stored;
  };
  Bytes badSum = kPacket2;
  // 5C becomes 5D, so the first copy fails its checksum and is NAKed at 20; the intact copy at 30
  // is ACKed.
  badSum[125] = 0x5D;
  const std::vector<Row> rows{
      {"plain", [](SimSdsSampler&) {}, {kHeader2, kPacket2},
       {"10: F0 7E 00 7F 00 F7", "20: F0 7E 00 7F 00 F7"}, true},
      {"bad checksum, then good", [](SimSdsSampler&) {}, {kHeader2, badSum, kPacket2},
       {"10: F0 7E 00 7F 00 F7", "20: F0 7E 00 7E 00 F7", "30: F0 7E 00 7F 00 F7"}, true},
      {"NAK packet 0 twice", [](SimSdsSampler& s) { s.nakPacket = 0; s.nakTimes = 2; },
       {kHeader2, kPacket2, kPacket2, kPacket2},
       {"10: F0 7E 00 7F 00 F7", "20: F0 7E 00 7E 00 F7", "30: F0 7E 00 7E 00 F7", "40: F0 7E 00 7F 00 F7"}, true},
      {"WAIT on the header", [](SimSdsSampler& s) { s.waitAfter = SimSdsSampler::kHeader; },
       {kHeader2}, {"10: F0 7E 00 7C 00 F7", "510: F0 7E 00 7F 00 F7"}, false},
      {"CANCEL at packet 0", [](SimSdsSampler& s) { s.cancelAt = 0; }, {kHeader2, kPacket2},
       {"10: F0 7E 00 7F 00 F7", "20: F0 7E 00 7D 00 F7"}, false},
      {"foreign before the header's ACK", [](SimSdsSampler& s) { s.foreignAt = SimSdsSampler::kHeader; },
       {kHeader2}, {"10: F0 43 10 4C 00 00 7E 00 F7", "10: F0 7E 00 7F 00 F7"}, false},
      {"echo", [](SimSdsSampler& s) { s.echo = true; }, {hexBytes("F0 7E 00 03 05 00 F7")},
       {"10: F0 7E 00 03 05 00 F7"}, false},
      {"silent", [](SimSdsSampler& s) { s.silent = true; }, {kHeader2, kPacket2}, {}, false},
      {"late answers", [](SimSdsSampler& s) { s.replyDelayMs = 3; }, {kHeader2},
       {"13: F0 7E 00 7F 00 F7"}, false},
      {"ACK dropped", [](SimSdsSampler& s) { s.dropAt = SimSdsSampler::kHeader; }, {kHeader2}, {}, false},
      {"ACK twice", [](SimSdsSampler& s) { s.repeatAt = 0; }, {kHeader2, kPacket2},
       {"10: F0 7E 00 7F 00 F7", "20: F0 7E 00 7F 00 F7", "20: F0 7E 00 7F 00 F7"}, true},
      {"ACK cut short", [](SimSdsSampler& s) { s.truncateAt = SimSdsSampler::kHeader; s.truncateTo = 4; },
       {kHeader2}, {"10: F0 7E 00 F7"}, false},
      {"another channel", [](SimSdsSampler& s) { s.channel = 1; }, {kHeader2, kPacket2}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimSdsSampler sim;
    row.knobs(sim);
    // A fresh sampler per row keeps one row's knobs and half-done dump out of the next; messages
    // arrive 10 ms apart.
    int64_t t = 10;
    for (const Bytes& m : row.sent) {
      sim.receive(m, t);
      t += 10;
    }
    EXPECT_EQ(answers(sim), row.answers);
    // The header numbers the sample 02 00, so it is stored under 2 and nowhere else.
    ASSERT_EQ(sim.samples().count(2), row.stored ? 1u : 0u);
    if (row.stored) {
      const auto& sample = sim.samples().at(2);
      EXPECT_EQ(sample.words, (std::vector<int16_t>{0, -32768, 32767}));
      // Period bytes 14 31 01, low group first: 20 + 49·128 + 1·16384 = 22676 ns, about 1e9/44100.
      EXPECT_EQ(sample.period, 22676u);
      EXPECT_EQ(sample.bits, 16);
      // Loop end 03 00 00 is 3 words, and loop type 7F is the header's last byte before F7.
      EXPECT_EQ(sample.loopEnd, 3u);
      EXPECT_EQ(sample.loopType, 0x7F);
      EXPECT_EQ(sample.header, kHeader2);
    }
    // Google Test evaluates the streamed message only when the check fails, so front() is called
    // only when there is a violation.
    EXPECT_TRUE(sim.violations().empty()) << sim.violations().front();
  }
}

// Each row breaks the protocol in one way and must give exactly one violation: a packet with no
// header, a header a byte short, a packet too short, a message without F7, a data byte at 80h,
// packet 1 before packet 0, a packet resent after its ACK, or a 12-bit (0Ch) header.
TEST(SimSdsSampler, RecordsWhatBreaksTheProtocol) {
  struct Row {
    const char* what;
    std::vector<Bytes> sent;
  };
  const std::vector<Row> rows{
      {"packet before a header", {kPacket2}},
      {"header of 20 bytes", {hexBytes("F0 7E 00 01 02 00 10 14 31 01 03 00 00 00 00 00 03 00 7F F7")}},
      {"short packet", {kHeader2, hexBytes("F0 7E 00 02 00 40 00 00 3E F7")}},
      {"no F7", {hexBytes("F0 7E 00 7F 00")}},
      {"a data byte with bit 7", {hexBytes("F0 7E 00 7F 80 F7")}},
      {"packet 1 first", {kHeader2, hexBytes("F0 7E 00 02 01") + zeros(120) + hexBytes("7D F7")}},
      {"packet resent after its ACK", {kHeader2, kPacket2, kPacket2}},
      {"12-bit header", {hexBytes("F0 7E 00 01 02 00 0C 14 31 01 03 00 00 00 00 00 03 00 00 7F F7")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimSdsSampler sim;
    // All messages arrive at t = 0, since no row depends on timing.
    for (const Bytes& m : row.sent) sim.receive(m, 0);
    EXPECT_EQ(sim.violations().size(), 1u);
  }
}

TEST(SimSdsSampler, AnswersARequestPacketByPacket) {
  SimSdsSampler sim;
  auto held = SimSdsSampler::sample(ramp());
  // With loop type 0, the header the sampler answers with ends 00 F7 instead of 7F F7.
  held.loopType = 0x00;
  sim.store(5, held);
  sim.badChecksumAt = 1;

  sim.receive(hexBytes("F0 7E 00 03 05 00 F7"), 0);
  // The request (sub-ID 03) for number 5 is answered at once with a header. Its length 64h is the
  // ramp's 100 words, and its loop end 63h is 99.
  EXPECT_EQ(answers(sim), std::vector<std::string>{"0: F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7"});
  // The ACK for the header carries packet number 0 and brings packet 0 at the same time, 10.
  sim.receive(hexBytes("F0 7E 00 7F 00 F7"), 10);
  auto p0 = sim.takeReplies();
  ASSERT_EQ(p0.size(), 1u);
  EXPECT_EQ(p0[0].timeMs, 10);
  EXPECT_EQ(Bytes(p0[0].bytes.begin(), p0[0].bytes.begin() + 11), hexBytes("F0 7E 00 02 00 00 00 00 01 25 20"));
  EXPECT_EQ(Bytes(p0[0].bytes.end() - 5, p0[0].bytes.end()), hexBytes("32 2C 60 50 F7"));

  // Packet 1 first goes out damaged (08, not 09); a NAK of another packet is no cause to resend.
  sim.receive(hexBytes("F0 7E 00 7F 00 F7"), 60);
  auto p1 = sim.takeReplies();
  ASSERT_EQ(p1.size(), 1u);
  EXPECT_EQ(Bytes(p1[0].bytes.begin(), p1[0].bytes.begin() + 11), hexBytes("F0 7E 00 02 01 33 52 00 34 77 20"));
  EXPECT_EQ(p1[0].bytes[125], 0x08);
  // A NAK for packet 0, which is already done, and a WAIT for packet 1 both leave the sampler
  // silent. Only the NAK for packet 1 at 110 brings it back, now with the right checksum 09 and
  // the same first 125 bytes.
  sim.receive(hexBytes("F0 7E 00 7E 00 F7"), 100);
  sim.receive(hexBytes("F0 7E 00 7C 01 F7"), 101);
  EXPECT_TRUE(sim.takeReplies().empty());
  sim.receive(hexBytes("F0 7E 00 7E 01 F7"), 110);
  auto again = sim.takeReplies();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].bytes[125], 0x09);
  EXPECT_EQ(Bytes(again[0].bytes.begin(), again[0].bytes.begin() + 125),
            Bytes(p1[0].bytes.begin(), p1[0].bytes.begin() + 125));

  sim.receive(hexBytes("F0 7E 00 7F 01 F7"), 150);
  auto p2 = sim.takeReplies();
  ASSERT_EQ(p2.size(), 1u);
  EXPECT_EQ(Bytes(p2[0].bytes.begin(), p2[0].bytes.begin() + 11), hexBytes("F0 7E 00 02 02 67 24 00 68 49 20"));
  // 100 words fill 40 + 40 + 20. Packet 2's 20 words take data bytes 5..64, so 62..64 hold its
  // last word 7F 67 60. Sixty zero bytes fill 65..124, then come checksum 75 at index 125 and F7.
  EXPECT_EQ(Bytes(p2[0].bytes.begin() + 62, p2[0].bytes.end()), hexBytes("7F 67 60") + zeros(60) + hexBytes("75 F7"));
  // The sampler stays busy until the last packet is ACKed; that ACK produces no reply.
  EXPECT_TRUE(sim.busy());
  sim.receive(hexBytes("F0 7E 00 7F 02 F7"), 200);
  EXPECT_TRUE(sim.takeReplies().empty());
  EXPECT_FALSE(sim.busy());
  EXPECT_EQ(sim.requests(), 1);
  // The two NAKs are those received at 100 and 110; the WAIT is not counted.
  EXPECT_EQ(sim.naksReceived(), 2);
  EXPECT_TRUE(sim.violations().empty());
}

TEST(SimSdsSampler, SenderFaults) {
  struct Row {
    const char* what;
    std::function<void(SimSdsSampler&)> knobs;
    std::vector<Bytes> sent;  // after the request at t = 0, at t = 10, 20, …
    std::vector<std::string> begins;  // the answers' times and first bytes
  };
  // Length 50h and loop end 4Fh match the 80 words stored below.
  const std::string header = "F0 7E 00 01 05 00 10 14 31 01 50 00 00 00 00 00 4F 00 00 7F F7";
  const Bytes ack0 = hexBytes("F0 7E 00 7F 00 F7");
  const std::vector<Row> rows{
      {"open loop", [](SimSdsSampler& s) { s.openLoop = true; }, {},
       {"0: " + header, "2000: F0 7E 00 02 00", "2041: F0 7E 00 02 01"}},
      {"CANCEL at packet 1", [](SimSdsSampler& s) { s.cancelAt = 1; }, {ack0, ack0},
       {"0: " + header, "10: F0 7E 00 02 00", "20: F0 7E 00 7D 01 F7"}},
      {"our CANCEL stops it", [](SimSdsSampler&) {}, {ack0, hexBytes("F0 7E 00 7D 01 F7"), ack0},
       {"0: " + header, "10: F0 7E 00 02 00"}},
      {"12 bits", [](SimSdsSampler& s) { s.headerBits = 12; }, {},
       {"0: F0 7E 00 01 05 00 0C 14 31 01 50 00 00 00 00 00 4F 00 00 7F F7"}},
      {"length 0: no packet", [](SimSdsSampler& s) { s.headerWords = 0; }, {ack0},
       {"0: F0 7E 00 01 05 00 10 14 31 01 00 00 00 00 00 00 4F 00 00 7F F7"}},
      {"period 0", [](SimSdsSampler& s) { s.headerPeriod = 0; }, {},
       {"0: F0 7E 00 01 05 00 10 00 00 00 50 00 00 00 00 00 4F 00 00 7F F7"}},
      {"packet 0 cut to 8 bytes, whole again after NAK",
       [](SimSdsSampler& s) { s.truncateAt = 0; s.truncateTo = 8; }, {ack0, hexBytes("F0 7E 00 7E 00 F7")},
       {"0: " + header, "10: F0 7E 00 02 00 00 00 F7", "20: F0 7E 00 02 00 00 00 00 01"}},
      {"header dropped", [](SimSdsSampler& s) { s.dropAt = SimSdsSampler::kHeader; }, {}, {}},
      {"packet 0 twice", [](SimSdsSampler& s) { s.repeatAt = 0; }, {ack0},
       {"0: " + header, "10: F0 7E 00 02 00", "10: F0 7E 00 02 00"}},
      {"foreign before packet 1", [](SimSdsSampler& s) { s.foreignAt = 1; }, {ack0, ack0},
       {"0: " + header, "10: F0 7E 00 02 00", "20: F0 43 10 4C 00 00 7E 00 F7", "20: F0 7E 00 02 01"}},
      {"silent", [](SimSdsSampler& s) { s.silent = true; }, {ack0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SimSdsSampler sim;
    const std::vector<int16_t> words = ramp();
    // The first 80 ramp words make exactly two 40-word packets.
    sim.store(5, SimSdsSampler::sample(std::vector<int16_t>(words.begin(), words.begin() + 80)));
    row.knobs(sim);
    sim.receive(hexBytes("F0 7E 00 03 05 00 F7"), 0);
    int64_t t = 10;
    for (const Bytes& m : row.sent) {
      sim.receive(m, t);
      t += 10;
    }
    const std::vector<std::string> got = answers(sim);
    ASSERT_EQ(got.size(), row.begins.size());
    // Only each answer's first characters, as many as the expected prefix has, are compared, so a
    // row names only the bytes it cares about.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].substr(0, row.begins[i].size()), row.begins[i]) << i;
  }
}

TEST(SimSdsSampler, StartsADumpAndLogsBothWays) {
  // The channel given here appears as the third byte of every message, 0F instead of 00.
  SimSdsSampler sim(0x0F);
  sim.openLoop = true;
  sim.store(0, SimSdsSampler::sample({0, -32768, 32767}));
  // Starting a dump of number 0 at t = 100 sends the header. In open loop the packet follows at
  // 2100 without waiting for an answer, and the ACK at 150 is only logged.
  sim.startDump(0, 100);
  sim.receive(hexBytes("F0 7E 0F 7F 00 F7"), 150);  // ignored: open loop waits for nothing
  EXPECT_TRUE(sim.violations().empty());

  ASSERT_EQ(sim.log().size(), 3u);
  EXPECT_EQ(sim.log()[0].direction, SimSdsSampler::Direction::FromSampler);
  EXPECT_EQ(sim.log()[1].timeMs, 2100);
  EXPECT_EQ(sim.log()[2].direction, SimSdsSampler::Direction::ToSampler);
  const Bytes header = hexBytes("F0 7E 0F 01 00 00 10 14 31 01 03 00 00 00 00 00 02 00 00 7F F7");
  // Checksum 53: 7E^0F^02^00 = 73, XOR the data's 20 gives 53.
  const Bytes packet = hexBytes("F0 7E 0F 02 00 40 00 00 00 00 00 7F 7F 60") + zeros(111) + hexBytes("53 F7");
  // In time order: header (100), our ACK (150), the packet (2100).
  const Bytes expected = header + hexBytes("F0 7E 0F 7F 00 F7") + packet;
  // syx() joins both directions in time order: header at 100, the ACK to the sampler at 150, the
  // packet at 2100.
  EXPECT_EQ(sim.syx(), expected);

  testing_support::TempFolder folder;
  const std::string path = (folder.path() / "log.syx").string();
  ASSERT_TRUE(sim.writeSyx(path));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected);

  // Number 9 was never stored, so asking it to dump records one violation.
  sim.startDump(9, 0);
  EXPECT_EQ(sim.violations().size(), 1u);
}

// A whole closed-loop dump as the sim logs it, read by the decoder written from the
// published standard and, when Debian's python3-mido is there, by mido.
TEST(SimSdsSampler, SyxLogReadByOutsideReaders) {
  const auto python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  SimSdsSampler sim;
  sim.store(5, SimSdsSampler::sample(ramp()));
  sim.receive(hexBytes("F0 7E 00 03 05 00 F7"), 0);
  int64_t t = 10;
  // The first ACK 00 answers the header and the second answers packet 0; then come ACKs for
  // packets 1 and 2, three packets for 100 words.
  for (const char* ack : {"F0 7E 00 7F 00 F7", "F0 7E 00 7F 00 F7", "F0 7E 00 7F 01 F7", "F0 7E 00 7F 02 F7"}) {
    sim.receive(hexBytes(ack), t);
    t += 10;
  }
  ASSERT_TRUE(sim.violations().empty()) << sim.violations().front();
  testing_support::TempFolder folder;
  const std::string path = (folder.path() / "dump.syx").string();
  ASSERT_TRUE(sim.writeSyx(path));

  const auto decoded = testing_support::runTool(*python, {BL_SOURCE_DIR "/tests/support/sds_decode.py", path});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.out << decoded.err;
  // The decoder prints one line per message: the request for number 5, the header's fields (16
  // bits, period 22676, length 100, loop 0..99, type 127), each packet with its checksum verdict,
  // the ACKs, and then every decoded word.
  std::string expected =
      "request 0 5\nheader 0 5 16 22676 100 0 99 127\nACK 0 0\npacket 0 0 ok\nACK 0 0\n"
      "packet 0 1 ok\nACK 0 1\npacket 0 2 ok\nACK 0 2\nsamples";
  for (const int16_t w : ramp()) expected += " " + std::to_string(w);
  EXPECT_EQ(decoded.out, expected + "\n");

  const testing_support::MidoSyxResult read = testing_support::midoReadSyx(path);
  if (!read.skipReason.empty()) GTEST_SKIP() << read.skipReason;
  ASSERT_TRUE(read.error.empty()) << read.error;
  // The request is 7 bytes and the header 21, then each 6-byte ACK and 127-byte packet alternate.
  EXPECT_EQ(read.lengths(), (std::vector<size_t>{7, 21, 6, 127, 6, 127, 6, 127, 6}));
  EXPECT_TRUE(read.allFramed());
}

}  // namespace
