// The Akai transport through the driver on the simulated sampler: Identify, replies read
// whole in pieces, the waits for a reply that has not come yet, and the step check on
// every step of every operation.

#include <gtest/gtest.h>

#include <cerrno>

#include "transfer/AkaiFixture.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
using platform::BoxIcon;
namespace aspi = platform::aspi;
using Fault = SimAkaiSampler::Fault;
using Kind = SimAkaiSampler::FaultKind;

using AkaiTransport = AkaiFixture;

// A clean Identify is checked first. Then each row spoils one step, and every spoiled run must
// show the communication error box with the Error icon and leave the driver aborted. The rows pass
// nullptr as the completion, so done must stay at the 1 left by the clean run.
TEST_F(AkaiTransport, IdentifyAsksInquiryThenTestUnitReady) {
  int done = 0;
  driver.Identify([&done] { ++done; });
  run();
  EXPECT_EQ(trace(), (std::vector<std::string>{"12 00 00 00 0A 00/09", "00 00 00 00 00 00/11"}));
  // The first command, the inquiry, carries a 96-byte buffer.
  EXPECT_EQ(layer->submitted[0].srb.BufLen, 96u);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(driver.IsAborted());

  // commands is the most trace entries a row may leave: one for the rows that fail on the first
  // command, two for the not-ready row.
  struct Row {
    const char* what;
    std::function<void()> arrange;
    size_t commands;
  };
  const std::vector<Row> rows{
      {"processor with qualifier bits", [this] { sampler.setInquiryType(0x83); }, 1},
      {"not ready", [this] { sampler.faults.push_back({0x00, 2, Kind::CheckCondition}); }, 2},
      {"inquiry refused", [this] { bus.addFault({aspi::SimBus::FaultKind::Refuse, -1, 0x12, 0, 1}); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.arrange();
    // Cleared per row so trace() and the count check see only this row's commands.
    layer->submitted.clear();
    dialogs().reset();
    // One Ok is queued for the single error box the row expects.
    dialogs().answer(BoxButton::Ok);
    driver.Identify(nullptr);
    run();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
    EXPECT_TRUE(driver.IsAborted());
    EXPECT_EQ(done, 1);
    // Identify never switches MIDI mode, so nothing follows the failing command.
    EXPECT_LE(trace().size(), row.commands);
    // Undoes the first row's arrange before the next row runs; inquiry type 3 is what the clean
    // run above met.
    sampler.setInquiryType(3);
  }
}

// With 10000 words free, 20000 bytes must be refused with the Akai memory box and 19998 accepted.
// Both outcomes depend on the free count being read from the reply joined across its pieces.
TEST_F(AkaiTransport, AReplyInPiecesIsReadWholeAndItsFieldsFromTheWhole) {
  // Free 10000 words sits in the second piece; 20000 bytes do not fit, 19998 do.
  sampler.freeWords = 10000;
  sampler.pieces = {8};
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(batchSend(rampBytes(20000)));
  run();
  EXPECT_EQ(trace(), (std::vector<std::string>{"09 00 01 01 00 00/11", "0C 00 00 00 06 00/11",
                                               "0D 00 00 00 00 00/09", "0E 00 00 00 08 00/09",
                                               "0D 00 00 00 00 00/09", "0E 00 00 00 0C 00/09",
                                               "0D 00 00 00 00 00/09", "09 00 00 00 00 00/10"}));
  // The second command's outgoing data is exactly this six-byte request.
  EXPECT_EQ(layer->submitted[1].dataOut, hexBytes("F0 47 00 00 48 F7"));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kAkaiMemory});
  EXPECT_EQ(ends, std::vector<std::string>{"failed"});

  // The refusal leaves the same driver able to send again, and the success appends "next" after
  // the earlier "failed".
  driver.SendSample(batchSend(rampBytes(19998)));
  run();
  EXPECT_EQ(ends, (std::vector<std::string>{"failed", "next"}));
  ASSERT_EQ(sampler.samples().size(), 1u);
  EXPECT_EQ(sampler.samples()[0].data, rampBytes(19998));
}

TEST_F(AkaiTransport, WaitsForAReplyThenGivesUpAfterFiveSilentSeconds) {
  // With zeroAsks at 3, the slice below holds four identical asks before the read.
  sampler.zeroAsks = 3;
  driver.SendSample(batchSend(rampBytes(100)));
  run();
  const std::vector<std::string> all = trace();
  EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.begin() + 7),
            (std::vector<std::string>{"0D 00 00 00 00 00/09", "0D 00 00 00 00 00/09", "0D 00 00 00 00 00/09",
                                      "0D 00 00 00 00 00/09", "0E 00 00 00 14 00/09"}));
  // at is the bus time at which a command was submitted.
  EXPECT_EQ(layer->submitted[3].at - layer->submitted[2].at, 21);  // 20 ms after the answer
  EXPECT_EQ(ends, std::vector<std::string>{"next"});
  ASSERT_EQ(sampler.samples().size(), 1u);

  // A separate sampler that never answers is put at the same target, so the driver keeps asking
  // until its silence limit runs out.
  SimAkaiSampler silent;
  silent.silent = true;
  bus.setTarget(0, 2, &silent);
  layer->submitted.clear();
  // The start time bounds when the closing command went: no earlier than the limit, and less than
  // 100 ms after it.
  const int64_t start = platform::timers().now();
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(batchSend(rampBytes(100)));
  run();
  EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
  EXPECT_GE(layer->submitted.back().at - start, transfer::AkaiTransport::kSilenceLimitMs);
  EXPECT_LT(layer->submitted.back().at - start, transfer::AkaiTransport::kSilenceLimitMs + 100);
  // Asks 21 ms apart (20 ms after each 1 ms answer): the last one within 5 s of the
  // first, and one more would have gone past it.
  std::vector<int64_t> asks;
  // Asks are picked out by their first CDB byte, the byte that opens the repeated asks in the
  // trace above.
  for (const auto& s : layer->submitted)
    if (s.srb.CDBByte[0] == 0x0D) asks.push_back(s.at);
  ASSERT_GE(asks.size(), 2u);
  EXPECT_EQ(asks[1] - asks[0], 21);
  EXPECT_LE(asks.back() - asks.front(), transfer::AkaiTransport::kSilenceLimitMs);
  EXPECT_GT(asks.back() - asks.front() + 21, transfer::AkaiTransport::kSilenceLimitMs);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
  EXPECT_EQ(ends, (std::vector<std::string>{"next", "failed"}));
  EXPECT_TRUE(driver.IsAborted());
  const size_t commands = layer->submitted.size();
  // Ten more seconds on the bus submit nothing: once the driver has aborted, no timer is left
  // asking.
  aspi::SimBus::advance(10000);
  EXPECT_EQ(layer->submitted.size(), commands);
  EXPECT_FALSE(silent.midiMode());
  // silent is a local, so the bus is pointed back at the fixture's sampler before silent goes
  // away.
  bus.setTarget(0, 2, &sampler);
}

TEST_F(AkaiTransport, TheStepCheckEndsAListingAndASend) {
  sampler.addSample("A", rampBytes(8));
  struct Row {
    const char* what;
    bool abortFirst;
    const char* box;
    BoxIcon icon;
  };
  // abortFirst calls Abort before the bus runs. The abort is then met at a step check rather than
  // at a bus fault, and it shows the aborted box with the Warning icon.
  for (const Row& row : {Row{"busy target", false, transfer::kSamplerCommunicationError, BoxIcon::Error},
                         Row{"aborted", true, transfer::kOperationAborted, BoxIcon::Warning}}) {
    SCOPED_TRACE(row.what);
    dialogs().reset();
    layer->submitted.clear();
    sampler.faults = {{0x0E, 1, Kind::Busy}};
    AkaiRows list;
    int done = 0;
    dialogs().answer(BoxButton::Ok);
    // ListSamples calls its completion even when it fails, unlike Identify in the test with the
    // unopenable node.
    driver.ListSamples([&done] { ++done; }, &list);
    if (row.abortFirst) driver.Abort();
    run();
    EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{row.box});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, row.icon);
    EXPECT_EQ(done, 1);
    // A failed listing leaves no rows at all, not even the part read before the fault.
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(driver.IsAborted());
    // A fresh sampler per row drops the fault and any state the failed listing left.
    sampler = SimAkaiSampler();
    sampler.addSample("A", rampBytes(8));
  }

  // CHECK CONDITION on the first piece of the header: no data follows.
  struct Send {
    const char* what;
    Fault fault;
  };
  // Each row faults a different step of the send. All four must end alike: the box, the closing
  // command, one "failed", and MIDI mode off.
  for (const Send& row : {Send{"header piece 1", {0x0C, 3, Kind::CheckCondition}},
                          Send{"short count", {0x0D, 1, Kind::ShortRead}},
                          Send{"short reply piece", {0x0E, 2, Kind::ShortRead}},
                          Send{"busy on the data", {0x0C, 6, Kind::Busy}}}) {
    SCOPED_TRACE(row.what);
    sampler = SimAkaiSampler();
    sampler.faults = {row.fault};
    dialogs().reset();
    // Cleared so each row finds exactly one "failed".
    ends.clear();
    layer->submitted.clear();
    dialogs().answer(BoxButton::Ok);
    driver.SendSample(batchSend(rampBytes(4000)));
    run();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
    EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
    EXPECT_EQ(ends, std::vector<std::string>{"failed"});
    EXPECT_TRUE(driver.IsAborted());
    // Only the busy fault comes after raw data has gone out; the other three stop the send before
    // any.
    EXPECT_EQ(rawSends(), std::string(row.what) == "busy on the data" ? 2 : 0);  // submitted, the second failing
    EXPECT_FALSE(sampler.midiMode());
  }
}

TEST_F(AkaiTransport, AWaitingCountKeepsAllThreeBytes) {
  // 65536 bytes waiting read as 16 bits would be 0, and the receive would never end.
  sampler.addSample("BIG", rampBytes(65536));
  Received got;
  driver.ReceiveSample(0, got.proc());
  run();
  // The last argument is the full 65536; kept in 16 bits it would have been 0.
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 44100, 65536}));
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()), rampBytes(65536));
  int raw = 0;
  // rfind at position 0 is a prefix test; exactly one command may begin with this prefix.
  for (const std::string& t : trace()) raw += t.rfind("0D 00 00 00 00 80", 0) == 0;
  EXPECT_EQ(raw, 1);
}

// The two reads in the slice ask for 8194 bytes and then the remaining 214, which together make
// the 8408 bytes of the reply.
TEST_F(AkaiTransport, ALongReplyIsReadInPiecesOfAtMost8194Bytes) {
  // 700 names: 7 + 8400 + 1 bytes.
  for (int i = 0; i < 700; ++i) sampler.addSample("S", {0, 0});
  driver.SendSample(batchSend(rampBytes(10)));
  run();
  const std::vector<std::string> all = trace();
  ASSERT_GE(all.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(all.begin() + 6, all.begin() + 11),
            (std::vector<std::string>{"0D 00 00 00 00 00/09", "0E 00 00 20 02 00/09", "0D 00 00 00 00 00/09",
                                      "0E 00 00 00 D6 00/09", "0D 00 00 00 00 00/09"}));
  // The new sample goes after the last: number 700 as a pair.
  EXPECT_EQ(std::vector<uint8_t>(layer->submitted[11].dataOut.begin(), layer->submitted[11].dataOut.begin() + 7),
            hexBytes("F0 47 00 0B 48 3C 05"));
  EXPECT_EQ(ends, std::vector<std::string>{"next"});
  EXPECT_EQ(sampler.samples().size(), 701u);
}

TEST_F(AkaiTransport, AnAbortDuringASendEndsItAtTheNextStep) {
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(batchSend(rampBytes(5000)));
  while (rawSends() == 0) ASSERT_TRUE(aspi::SimBus::step());
  // The abort lands between steps, so only that one raw send goes out and the next step check ends
  // the send.
  driver.Abort();
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kOperationAborted});
  EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Warning);
  EXPECT_EQ(ends, std::vector<std::string>{"failed"});
  EXPECT_EQ(rawSends(), 1);
  EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
  EXPECT_FALSE(sampler.midiMode());
}

// A target whose node cannot be opened: every command fails with the system's error.
class UnopenableLayer final : public aspi::Layer {
 public:
  uint32_t supportInfo() override { return 0; }
  uint32_t inquireAdapter(aspi::AdapterInquirySrb&) override { return aspi::SS_INVALID_HA; }
  // Reports pending at once, then fails the block 1 ms later from a timer. The timer sets the
  // system error and the node before calling PostProc, the order an asynchronous completion
  // follows.
  uint32_t execute(aspi::ExecSrb& srb) override {
    srb.Status = aspi::SS_PENDING;
    // The timer keeps only a pointer, so the caller's block must still exist when it fires.
    aspi::ExecSrb* block = &srb;
    platform::timers().after(1, [block] {
      block->Status = aspi::SS_ERR;
      block->OsError = EACCES;
      block->Node = "/dev/sg1";
      if (block->PostProc) block->PostProc();
    });
    return aspi::SS_PENDING;
  }
  void close() override {}
};

TEST_F(AkaiTransport, IdentifyNamesANodeItCannotOpen) {
  // Every command from here on goes through the unopenable layer; the fixture's layer is put back
  // at the end.
  driver.SetScsiSend(std::make_shared<UnopenableLayer>());
  dialogs().answer(BoxButton::Ok);
  int done = 0;
  driver.Identify([&done] { ++done; });
  run();
  // The box names the node and gives the system's text for EACCES.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"No access to /dev/sg1 (Permission denied)"});
  // Identify does not call its completion when it fails.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(driver.IsAborted());
  driver.SetScsiSend(layer);
}

}  // namespace
