// The SMDI driver's command layer against the simulated sampler: the request block,
// Identify, the busy wait, the abort handshake and the failures of a reply.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/ScriptedDialogs.h"
#include "transfer/SmdiFixture.h"
#include "transfer/WaitingThread.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
using platform::BoxIcon;
namespace aspi = platform::aspi;
using Smdi = SmdiFixture;

TEST_F(Smdi, HeaderRequestBlockOnAdapterOneTargetFive) {
  // Places the sampler at adapter 1, target 5 and points the driver there, so the request block
  // must carry those numbers.
  bus.setTarget(1, 5, &sampler);
  useProfile(1, 1, 5);
  sampler.store(5, SimSmdiSampler::sample("A", hexBytes("00 01")));
  driver.ReceiveSample(5, [](uint8_t, uint32_t, int32_t) {});
  run();
  ASSERT_GE(layer->submitted.size(), 2u);
  const aspi::ExecSrb& first = layer->submitted[0].srb;
  EXPECT_EQ(first.HaId, 1);
  // Flags 0x11 go with the SEND that carries data out, 0x09 with the RECEIVE that reads, as the
  // second block shows.
  EXPECT_EQ(first.Flags, 0x11);
  EXPECT_EQ(first.Target, 5);
  EXPECT_EQ(first.Lun, 0);
  // BufLen equals the 14-byte header request; the CDB array holds 16 bytes, of which the 6-byte
  // command fills the first six.
  EXPECT_EQ(first.BufLen, 14u);
  EXPECT_EQ(first.SenseLen, 14);
  EXPECT_EQ(first.CDBLen, 6);
  EXPECT_EQ(std::vector<uint8_t>(first.CDBByte.begin(), first.CDBByte.end()),
            hexBytes("0A 00 00 00 0E 00") + zeros(10));
  // The first block's data is the header request for sample 5.
  EXPECT_EQ(layer->submitted[0].dataOut, hexBytes("53 4D 44 49 01 20 00 00 00 00 03 00 00 05"));
  // The header then comes back in a 292-byte RECEIVE.
  EXPECT_EQ(cdbs()[1], "08 00 00 01 24 00");
  EXPECT_EQ(layer->submitted[1].srb.Flags, 0x09);
}

TEST_F(Smdi, IdentifyAsksInquiryThenTheIdentifyMessage) {
  int done = 0;
  driver.Identify([&done] { ++done; });
  run();
  // INQUIRY (0x12) for 96 bytes, then the 11-byte identify message and its 11-byte reply.
  EXPECT_EQ(cdbs(), (std::vector<std::string>{"12 00 00 00 60 00", "0A 00 00 00 0B 00",
                                              "08 00 00 00 0B 00"}));
  EXPECT_EQ(layer->submitted[0].srb.Flags, 0x09);
  EXPECT_EQ(layer->submitted[0].srb.BufLen, 96u);
  // The identify message is a bare header with code 00 01 and no body.
  EXPECT_EQ(layer->submitted[1].dataOut, hexBytes("53 4D 44 49 00 01 00 00 00 00 00"));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(dialogs().boxes().empty());
}

// A device that answers every command with a failed open of its node.
class NoAccessLayer final : public aspi::Layer {
 public:
  uint32_t supportInfo() override { return 0x0101; }
  // Every adapter inquiry fails with SS_INVALID_HA.
  uint32_t inquireAdapter(aspi::AdapterInquirySrb&) override { return aspi::SS_INVALID_HA; }
  // Each command completes later: it reports pending, then a 1 ms timer sets SS_ERR with EACCES
  // and the node path and calls PostProc.
  uint32_t execute(aspi::ExecSrb& srb) override {
    srb.Status = aspi::SS_PENDING;
    platform::timers().after(1, [&srb] {
      srb.Status = aspi::SS_ERR;
      srb.OsError = EACCES;
      srb.Node = "/dev/sg1";
      srb.PostProc();
    });
    return aspi::SS_PENDING;
  }
  void close() override {}
};

// Each row sets up one failure and the number of commands that reach the bus before Identify stops
// with an error box.
TEST_F(Smdi, IdentifyFailuresShowTheirBoxAndNeverCallDone) {
  struct Row {
    const char* what;
    std::function<void(Smdi&)> arrange;
    const char* text;
    size_t commands;
  };
  // Built from strerror, so the expected text follows the system's own wording for EACCES.
  const std::string noAccess = "No access to /dev/sg1 (" + std::string(std::strerror(EACCES)) + ")";
  // A set qualifier bit, a disk device type or a failed INQUIRY stops after one command; a refused
  // SEND stops at two; a rejected identify (code 00 02) or a wrong tag stops after all three, the
  // first as a communication error.
  const std::vector<Row> rows{
      {"qualifier bit", [](Smdi& t) { t.sampler.setIdentity(0x83, "A", "B", "C"); },
       transfer::kNotSmdiCompliant, 1},
      {"disk", [](Smdi& t) { t.sampler.setIdentity(0x00, "A", "B", "C"); },
       transfer::kNotSmdiCompliant, 1},
      {"inquiry failed",
       [](Smdi& t) { t.bus.addFault({aspi::SimBus::FaultKind::CheckCondition, -1, 0x12, 5, 1}); },
       transfer::kNotSmdiCompliant, 1},
      {"reject", [](Smdi& t) { t.sampler.cannedReply = hexBytes("53 4D 44 49 00 02 00 00 00 00 00"); },
       transfer::kSamplerCommunicationError, 3},
      {"not smdi", [](Smdi& t) { t.sampler.cannedReply = hexBytes("58 58 58 58 00 01 00 01 00 00 00"); },
       transfer::kNotSmdiCompliant, 3},
      {"send refused",
       [](Smdi& t) { t.bus.addFault({aspi::SimBus::FaultKind::CheckCondition, -1, 0x0A, 5, 1}); },
       transfer::kNotSmdiCompliant, 2},
      {"reply lost",
       [](Smdi& t) { t.bus.addFault({aspi::SimBus::FaultKind::SelectionTimeout, -1, 0x08, 0, 1}); },
       transfer::kSamplerCommunicationError, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Rebuilds the fixture so each row starts with no queued faults, dialogs or submitted blocks.
    TearDown();
    dialogs().reset();
    bus.clear();
    SetUp();
    sampler = SimSmdiSampler();
    row.arrange(*this);
    dialogs().answer(BoxButton::Ok);
    int done = 0;
    driver.Identify([&done] { ++done; });
    run();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{row.text});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
    // Done is never called on any of these failures.
    EXPECT_EQ(layer->submitted.size(), row.commands);
  }
  // A node the user may not open says so.
  dialogs().reset();
  // Swaps in a layer whose every command fails with EACCES on /dev/sg1; the box names the node and
  // the system error.
  driver.SetScsiSend(std::make_shared<NoAccessLayer>());
  dialogs().answer(BoxButton::Ok);
  int done = 0;
  driver.Identify([&done] { ++done; });
  run();
  EXPECT_EQ(done, 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{noAccess});
}

// The first send of a sample: three words, packets of four bytes.
transfer::SampleSend smallSend() {
  transfer::SampleSend send;
  send.Name = "A";
  send.Number = 5;
  send.Start = 0;
  // Length counts bytes: six bytes are three 16-bit words, which the fixture's 4-byte packets
  // split in two.
  send.Length = 6;
  send.Channels = 1;
  send.Rate = 44100;
  send.RegionOnly = true;
  send.OutChannels = 1;
  return send;
}

// Adds a WaitingThread that the driver resumes when a send ends, so tests can count its wakes.
class SmdiSend : public Smdi {
 protected:
  void SetUp() override {
    Smdi::SetUp();
    stream.assign(hexBytes("01 00 03 02 FF FF"));
    sampler.packetLength = 4;
    thread.start();
    // serveFor runs the simulation until the thread reports itself suspended, failing setup if
    // that never happens.
    ASSERT_TRUE(serveFor([&] { return thread.isSuspended(); }));
    driver.SetBatchThread(&thread);
  }
  // The resumes the send thread saw, once the last one has landed.
  int resumes(int expected) {
    // Keeps serving until at least `expected` wakes are seen and the thread is suspended again,
    // then returns the real count, so an extra wake shows as a mismatch.
    serveFor([&] { return thread.wakes >= expected && thread.isSuspended(); });
    return thread.wakes;
  }
  WaitingThread thread;
};

TEST_F(SmdiSend, BusyWaitAfterAWaitMessage) {
  // Commands take no simulated time, so the measured delays are the poll interval alone.
  bus.commandMs = 0;
  sampler.waitAfterPacket = 0;
  // The sampler answers with a wait message after packet 0, then stays busy for two commands.
  sampler.busyCommands = 2;
  driver.SendSample(smallSend());
  // Up to the RECEIVE that finds the target busy.
  while (status.empty() || status.back() != "Waiting...") ASSERT_TRUE(aspi::SimBus::step());
  const size_t busyAt = layer->submitted.size();
  const int64_t t0 = platform::timers().now();
  EXPECT_EQ(cdbs()[busyAt - 2], "08 00 00 00 0E 00");  // ← 0x0102
  EXPECT_EQ(cdbs()[busyAt - 1], "08 00 00 00 0E 00");  // → BUSY
  // Nothing is sent during the first 500 ms; the first poll, an all-zero CDB (SCSI TEST UNIT
  // READY), goes out at 501 ms.
  aspi::SimBus::advance(500);
  EXPECT_EQ(layer->submitted.size(), busyAt);
  aspi::SimBus::advance(1);
  ASSERT_EQ(layer->submitted.size(), busyAt + 1);
  EXPECT_EQ(cdbs()[busyAt], "00 00 00 00 00 00");
  EXPECT_EQ(layer->submitted[busyAt].at - t0, 501);
  EXPECT_EQ(std::count(status.begin(), status.end(), "Waiting..."), 2);
  run();
  ASSERT_GE(layer->submitted.size(), busyAt + 5);
  // Polls are 501 ms apart, so the second lands at 1002 ms, and after it the driver goes on with
  // the RECEIVE for the packet 1 request.
  EXPECT_EQ(layer->submitted[busyAt + 1].at - t0, 1002);
  EXPECT_EQ(cdbs()[busyAt + 1], "00 00 00 00 00 00");
  EXPECT_EQ(cdbs()[busyAt + 2], "08 00 00 00 0E 00");  // ← 0x0103 for packet 1
  EXPECT_EQ(layer->submitted[busyAt + 3].dataOut,
            hexBytes("53 4D 44 49 01 10 00 00 00 00 05 00 00 01 FF FF"));
  // Five blocks after the busy one: two polls, the RECEIVE, packet 1's SEND and the final RECEIVE.
  EXPECT_EQ(layer->submitted.size(), busyAt + 5);  // and the RECEIVE of 0x0104
  EXPECT_EQ(resumes(1), 1);
  EXPECT_FALSE(driver.IsAborted());
  ASSERT_EQ(sampler.samples().count(5), 1u);
  EXPECT_EQ(sampler.samples().at(5).data, hexBytes("00 01 02 03 FF FF"));
}

TEST_F(SmdiSend, TheSamplersAbortIsAnsweredAndReported) {
  // Both modes answer the abort the same way on the bus and differ only in how the end is
  // signalled.
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "window");
    layer->submitted.clear();
    status.clear();
    dialogs().reset();
    sampler.abortAtPacket = 1;
    dialogs().answer(BoxButton::Ok);
    transfer::SampleSend send = smallSend();
    int next = 0;
    int failed = 0;
    send.Batch = batch;
    send.Next = [&next] { ++next; };
    send.Failed = [&failed] { ++failed; };
    driver.SetAltStream(&stream);
    const int before = thread.wakes;
    driver.SendSample(send);
    run();
    const auto& s = layer->submitted;
    ASSERT_GE(s.size(), 2u);
    // The driver answers the sampler's abort with its own abort message (code 01 05) as an 11-byte
    // SEND, then an 11-byte RECEIVE.
    EXPECT_EQ(cdbs()[s.size() - 2], "0A 00 00 00 0B 00");
    EXPECT_EQ(s[s.size() - 2].dataOut, hexBytes("53 4D 44 49 01 05 00 00 00 00 00"));
    EXPECT_EQ(cdbs()[s.size() - 1], "08 00 00 00 0B 00");
    EXPECT_EQ(status.back(), "Inactive");
    ASSERT_EQ(boxTexts(), std::vector<std::string>{transfer::kOperationAborted});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Warning);
    EXPECT_TRUE(driver.IsAborted());
    // A window send resumes the send thread once; a batch send does not and calls Failed instead,
    // and neither calls Next.
    EXPECT_EQ(resumes(before + (batch ? 0 : 1)), before + (batch ? 0 : 1));
    EXPECT_EQ(next, 0);
    EXPECT_EQ(failed, batch ? 1 : 0);
    EXPECT_FALSE(smoother.Busy);
  }
}

TEST_F(SmdiSend, ALostReplyEndsWithTheErrorAndNothingMore) {
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(smallSend());
  // Header, begin-transfer and packet 0 have reached the sampler.
  while (sampler.messages().size() < 3) ASSERT_TRUE(aspi::SimBus::step());
  // Makes the RECEIVE after packet 0 end in a selection timeout.
  bus.addFault({aspi::SimBus::FaultKind::SelectionTimeout, -1, 0x08, 0, 1});
  run();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
  EXPECT_EQ(layer->submitted.size(), 6u);  // nothing after the lost RECEIVE
  // The send thread is still resumed once on this failure.
  EXPECT_EQ(resumes(1), 1);
  EXPECT_TRUE(driver.IsAborted());
  EXPECT_FALSE(smoother.Busy);
}

TEST_F(SmdiSend, AWaitEndsAfterItsLimitOrOnAbort) {
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "abort" : "limit");
    layer->submitted.clear();
    dialogs().reset();
    sampler.waitAfterPacket = 0;
    // A sampler that never stops being busy, so only the wait limit or an abort ends the wait.
    sampler.busyCommands = 1000000;
    if (!abort) dialogs().answer(BoxButton::Ok);
    const int before = thread.wakes;
    driver.SendSample(smallSend());
    while (status.empty() || status.back() != "Waiting...") ASSERT_TRUE(aspi::SimBus::step());
    const int64_t t0 = platform::timers().now();
    if (abort) {
      // Advancing 501 ms reaches the next poll, after which the driver sends its abort message and
      // the handshake's RECEIVE, with no box.
      driver.Abort();
      aspi::SimBus::advance(501);
      run();
      EXPECT_TRUE(dialogs().boxes().empty());
      EXPECT_EQ(layer->submitted.back().dataOut.size(), 0u);  // the handshake's RECEIVE
      EXPECT_EQ(cdbs()[layer->submitted.size() - 2], "0A 00 00 00 0B 00");
    } else {
      run();
      EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
      EXPECT_GE(platform::timers().now() - t0, transfer::TSMIDIDriver::kWaitLimitMs);
      EXPECT_LT(platform::timers().now() - t0, transfer::TSMIDIDriver::kWaitLimitMs + 1100);
    }
    // Both endings resume the send thread exactly once.
    EXPECT_EQ(resumes(before + 1), before + 1);
    // A fresh sampler for the next round, with the fixture's 4-byte packets restored.
    sampler = SimSmdiSampler();
    sampler.packetLength = 4;
  }
}

// Nothing has run yet, so Identify still holds the line when the next two calls arrive.
TEST_F(Smdi, AnOperationOnABusyLineIsRefused) {
  int identified = 0;
  driver.Identify([&identified] { ++identified; });
  int listed = 0;
  driver.ListSamples([&listed] { ++listed; }, nullptr);
  std::vector<int> received;
  // A refused receive calls back at once with zeros, before the simulation runs.
  driver.ReceiveSample(1, [&received](uint8_t c, uint32_t r, int32_t n) {
    received = {c, int(r), n};
  });
  EXPECT_EQ(received, (std::vector<int>{0, 0, 0}));
  run();
  // The refused listing still calls its Done once, and only Identify's three commands reach the
  // bus.
  EXPECT_EQ(identified, 1);
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(cdbs().size(), 3u);
}

}  // namespace
