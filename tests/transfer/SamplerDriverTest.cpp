// The driver interface: the sample directory's bytes, the base operations, the storing
// cells of the three drivers, and how every SendSample ends.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/Midi.h"
#include "platform/Thread.h"
#include "support/RecordingHost.h"
#include "support/ScriptedDialogs.h"
#include "support/ServeMainLoop.h"
#include "transfer/AkaiS2000Driver.h"
#include "transfer/SDSDriver.h"
#include "transfer/SMIDIDriver.h"
#include "transfer/WaitingThread.h"

namespace {

using namespace transfer;

// A table with a guard byte on each side, so a copy of the wrong length shows.
struct GuardedTable {
  // Index 0 and the last index are guards, and table() hands out only the kSampleTableBytes
  // between them, so a copy of the right length leaves both guards at 0xAA.
  std::array<uint8_t, kSampleTableBytes + 2> bytes;
  GuardedTable() { bytes.fill(0xAA); }
  SampleTable table() { return SampleTable(bytes.data() + 1, kSampleTableBytes); }
};

// Each entry is 12 bytes, so entry 7 starts at 7 × 12 = 84. Length 5 and rate 44099 (0xAC43) are
// written as 32-bit little-endian values, then bits and channels one byte each, then two zero
// bytes.
TEST(SampleDirectory, EntriesAreWrittenFieldByField) {
  TSMIDIDriver smdi;
  ASSERT_TRUE(smdi.directory().record(7, {5, 44099, 16, 1}));
  GuardedTable dest;
  smdi.CopySampleTable(dest.table());
  EXPECT_EQ(dest.bytes.front(), 0xAA);
  EXPECT_EQ(dest.bytes.back(), 0xAA);
  // The 1 skips the leading guard byte.
  const std::vector<uint8_t> entry(dest.bytes.begin() + 1 + 84, dest.bytes.begin() + 1 + 96);
  EXPECT_EQ(entry, (std::vector<uint8_t>{0x05, 0, 0, 0, 0x43, 0xAC, 0, 0, 0x10, 0x01, 0, 0}));
  size_t nonZero = 0;
  // Only the five non-zero bytes of entry 7 may remain, which shows that every other byte of the
  // table was written as zero.
  for (size_t i = 1; i <= kSampleTableBytes; ++i) nonZero += dest.bytes[i] != 0;
  EXPECT_EQ(nonZero, 5u);  // 05, 43, AC, 10, 01
}

// Numbers 0 through 1024 are both accepted; 1025 and -1 are refused. Reading back entry 1024's
// rate and entry 0's length shows that both ends were stored.
TEST(SampleDirectory, RecordsOnlyNumbersUpTo1024) {
  SampleDirectory directory;
  EXPECT_TRUE(directory.record(0, {1, 2, 3, 4}));
  EXPECT_TRUE(directory.record(1024, {9, 8, 16, 2}));
  EXPECT_FALSE(directory.record(1025, {7, 7, 7, 7}));
  EXPECT_FALSE(directory.record(-1, {7, 7, 7, 7}));
  EXPECT_EQ(directory.entry(1024).Rate, 8);
  EXPECT_EQ(directory.entry(0).Length, 1);
}

TEST(SamplerDrivers, TableCopiesAndBaseCells) {
  TSMIDIDriver smdi;
  TSDSDriver sds;
  TAkaiS2000Driver akai;
  TSamplerClass base;
  struct Row {
    const char* name;
    TSamplerClass& driver;
    bool copies;
  };
  // SMDI and SDS write the whole table, so its first and last bytes become 0. Akai and the base
  // leave the destination untouched. The outer guard stays 0xAA in every row, and no driver starts
  // out aborted.
  for (const Row& row : {Row{"SMDI", smdi, true}, Row{"SDS", sds, true}, Row{"Akai", akai, false},
                         Row{"base", base, false}}) {
    SCOPED_TRACE(row.name);
    GuardedTable dest;
    row.driver.CopySampleTable(dest.table());
    EXPECT_EQ(dest.bytes[1], row.copies ? 0 : 0xAA);
    EXPECT_EQ(dest.bytes[kSampleTableBytes], row.copies ? 0 : 0xAA);
    EXPECT_EQ(dest.bytes[kSampleTableBytes + 1], 0xAA);
    EXPECT_FALSE(row.driver.IsAborted());
  }
  // ListSamples on the SDS driver and anything on the base never call back.
  int calls = 0;
  sds.ListSamples([&calls] { ++calls; }, nullptr);
  base.Identify([&calls] { ++calls; });
  base.ReceiveSample(1, [&calls](uint8_t, uint32_t, int32_t) { ++calls; });
  // GetSampleName on the SDS driver must leave the string as it was.
  std::string name = "kept";
  sds.GetSampleName(name);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(name, "kept");
}

TEST(SamplerDrivers, AbortFlags) {
  TSMIDIDriver smdi;
  TSDSDriver sds;
  TAkaiS2000Driver akai;
  // Each driver reports aborted right after Abort. The loop then calls ClearAbort, and the checks
  // below show which drivers it actually clears.
  for (StoringDriver* driver : std::initializer_list<StoringDriver*>{&smdi, &sds, &akai}) {
    driver->Abort();
    EXPECT_TRUE(driver->IsAborted());
    driver->ClearAbort();
  }
  EXPECT_FALSE(smdi.IsAborted());
  EXPECT_FALSE(sds.IsAborted());
  EXPECT_TRUE(akai.IsAborted());  // its own operations clear it when they start
}

// The SDS driver's Identify calls Done inside the call. A null Done runs the one given before, so
// the same counter reaches 2.
TEST(SamplerDrivers, SdsIdentifiesAtOnceAndANilDoneKeepsTheLast) {
  TSDSDriver sds;
  int first = 0;
  sds.Identify([&first] { ++first; });
  EXPECT_EQ(first, 1);
  sds.Identify(nullptr);
  EXPECT_EQ(first, 2);
}

TEST(SamplerDrivers, StoringCells) {
  TSMIDIDriver smdi;
  TSDSDriver sds;
  TAkaiS2000Driver akai;
  platform::MidiInput in;
  platform::MidiOutput out;
  platform::aspi::SimBus bus;
  auto layer = bus.openLayer();
  // Every driver is offered both the MIDI ports and the SCSI layer. The checks below show that
  // each keeps only its own: SMDI keeps MIDI and SCSI, SDS keeps MIDI only, and Akai keeps SCSI
  // with no MIDI output.
  for (StoringDriver* driver : std::initializer_list<StoringDriver*>{&smdi, &sds, &akai}) {
    driver->SetMidiPorts(&in, &out);
    driver->SetScsiSend(layer);
  }
  EXPECT_EQ(smdi.midiOutput(), &out);
  EXPECT_EQ(smdi.midiInput(), &in);
  EXPECT_EQ(sds.midiInput(), &in);
  EXPECT_EQ(akai.midiOutput(), nullptr);
  EXPECT_EQ(smdi.scsi(), layer);
  EXPECT_EQ(akai.scsi(), layer);
  EXPECT_EQ(sds.scsi(), nullptr);
}

using testing_support::serveFor;
using testing_support::WaitingThread;
using testing_support::serveMainLoop;

// An SMDI or Akai driver whose batch thread has started and waits in its suspend, and a
// send that counts its callbacks.
struct SendRig {
  // Starts the thread and serves the main loop until it waits in its suspend. The result lands in
  // ready, which each test asserts before beginning a send.
  SendRig(const std::string& kind, bool batch) {
    if (kind == "SMDI")
      driver = std::make_unique<TSMIDIDriver>();
    else
      driver = std::make_unique<TAkaiS2000Driver>();
    thread.start();
    ready = serveFor([this] { return thread.isSuspended(); });
    driver->SetBatchThread(&thread);
    send.Batch = batch;
    // Next and Failed only count their calls, so each test can compare exact numbers.
    send.Next = [this] { ++next; };
    send.Failed = [this] { ++failed; };
  }
  SendRig(const SendRig&) = delete;
  SendRig& operator=(const SendRig&) = delete;

  WaitingThread thread;  // stopped by its destructor, after the driver has gone
  std::unique_ptr<StoringDriver> driver;
  bool ready = false;
  int next = 0;
  int failed = 0;
  SampleSend send;
};

TEST(FinishSend, OneResumeOrOneCallbackPerOutcome) {
  struct Row {
    const char* what;
    bool batch;
    SendOutcome outcome;
    int resumes, next, failed;
  };
  // A plain send ends by resuming the batch thread once, with no callback. A batch send never
  // resumes the thread; it calls Next when Stored and Failed for every other outcome.
  const std::vector<Row> rows{
      {"stored", false, SendOutcome::Stored, 1, 0, 0},
      {"refused", false, SendOutcome::Refused, 1, 0, 0},
      {"aborted", false, SendOutcome::Aborted, 1, 0, 0},
      {"failed", false, SendOutcome::Failed, 1, 0, 0},
      {"batch stored", true, SendOutcome::Stored, 0, 1, 0},
      {"batch refused", true, SendOutcome::Refused, 0, 0, 1},
      {"batch aborted", true, SendOutcome::Aborted, 0, 0, 1},
      {"batch failed", true, SendOutcome::Failed, 0, 0, 1},
  };
  for (const char* kind : {"SMDI", "Akai"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(kind) + " " + row.what);
      SendRig rig(kind, row.batch);
      ASSERT_TRUE(rig.ready);
      ASSERT_TRUE(rig.driver->beginSend(rig.send));
      rig.driver->finishSend(row.outcome);
      EXPECT_FALSE(rig.driver->exchangeRunning());
      // The resume takes effect on the other thread. The test waits until that thread has woken
      // and suspended again before it counts wakes.
      if (row.resumes) {
        ASSERT_TRUE(serveFor([&] { return rig.thread.wakes == 1 && rig.thread.isSuspended(); }));
      }
      EXPECT_EQ(rig.thread.wakes, row.resumes);
      EXPECT_EQ(rig.next, row.next);
      EXPECT_EQ(rig.failed, row.failed);
    }
  }
}

// A late second finish of the send that has ended: no second resume, no callback, and the
// driver stays free for the next exchange.
TEST(FinishSend, ASecondFinishOfTheSameSendChangesNothing) {
  struct Row {
    const char* what;
    bool batch;
    SendOutcome first, second;
    int resumes, next, failed;
  };
  // The resumes, next and failed columns hold what the first finish alone produces. The second
  // finish must add nothing to any of them.
  const std::vector<Row> rows{
      {"stored, then failed", false, SendOutcome::Stored, SendOutcome::Failed, 1, 0, 0},
      {"failed, then stored", false, SendOutcome::Failed, SendOutcome::Stored, 1, 0, 0},
      {"batch stored, then stored", true, SendOutcome::Stored, SendOutcome::Stored, 0, 1, 0},
      {"batch failed, then stored", true, SendOutcome::Failed, SendOutcome::Stored, 0, 0, 1},
  };
  for (const char* kind : {"SMDI", "Akai"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(kind) + " " + row.what);
      SendRig rig(kind, row.batch);
      ASSERT_TRUE(rig.ready);
      ASSERT_TRUE(rig.driver->beginSend(rig.send));
      rig.driver->finishSend(row.first);
      // The thread back in its suspend, as it is when a late end comes.
      ASSERT_TRUE(serveFor([&] { return rig.thread.wakes == row.resumes && rig.thread.isSuspended(); }));
      rig.driver->finishSend(row.second);
      EXPECT_FALSE(rig.driver->exchangeRunning());
      // The predicate is true only if a stray extra resume arrives. Normally the loop serves the
      // full 300 ms to give such a resume time to show.
      serveMainLoop([&] { return rig.thread.wakes > row.resumes; }, std::chrono::milliseconds(300));
      EXPECT_EQ(rig.thread.wakes, row.resumes);
      EXPECT_EQ(rig.next, row.next);
      EXPECT_EQ(rig.failed, row.failed);
      // A successful beginExchange shows that the late finish did not leave the driver marked
      // busy.
      EXPECT_TRUE(rig.driver->beginExchange());
    }
  }
}

// The handle learns that its thread is gone: the end resumes nothing (ASan would see a
// resume of the freed object).
TEST(FinishSend, AThreadFreedMeanwhileIsNotResumed) {
  TAkaiS2000Driver driver;
  auto thread = std::make_unique<WaitingThread>();
  driver.SetBatchThread(thread.get());
  // The thread is destroyed while the driver still holds it, before any send begins.
  thread.reset();
  ASSERT_TRUE(driver.beginSend(SampleSend{}));
  driver.finishSend(SendOutcome::Stored);
  EXPECT_FALSE(driver.exchangeRunning());
}

TEST(FinishSend, ASecondSendOnABusyDriverFailsAndTheFirstGoesOn) {
  TSMIDIDriver driver;
  std::vector<std::string> calls;
  SampleSend first;
  first.Batch = true;
  first.Next = [&calls] { calls.push_back("first next"); };
  first.Failed = [&calls] { calls.push_back("first failed"); };
  // The copy keeps Batch set to true; only the callbacks are replaced.
  SampleSend second = first;
  second.Next = [&calls] { calls.push_back("second next"); };
  second.Failed = [&calls] { calls.push_back("second failed"); };
  ASSERT_TRUE(driver.beginSend(first));
  // The refused send is answered through its own Failed, and the first send keeps the driver busy.
  EXPECT_FALSE(driver.beginSend(second));
  EXPECT_TRUE(driver.exchangeRunning());
  EXPECT_FALSE(driver.beginExchange());
  driver.finishSend(SendOutcome::Stored);
  // The refused send's Failed comes before the first send's Next. The second send never calls
  // Next.
  EXPECT_EQ(calls, (std::vector<std::string>{"second failed", "first next"}));
  EXPECT_TRUE(driver.beginExchange());
}

// A driver whose send fails while it is being started, on the main thread.
class FailingDriver final : public StoringDriver {
 public:
  // The send fails inside the SendSample call itself, after beginSend has accepted it.
  void SendSample(const SampleSend& send) override {
    if (!beginSend(send)) return;
    failSend("Error communicating with sampler");
  }
};

// Sends one sample through synchronize, then suspends as the send thread does.
class SendThread final : public platform::Thread {
 public:
  explicit SendThread(TSamplerClass& driver) : driver_(driver) {}
  std::atomic<int> wakes{0};
  std::atomic<bool> sawAborted{false};
  std::atomic<bool> secondWake{false};

 protected:
  // SendSample runs on the main thread through synchronize. The first suspend waits for the
  // driver's end of the send. After that wake, the thread records whether the driver was left
  // aborted, then blocks again.
  void execute() override {
    synchronize([this] { driver_.SendSample(SampleSend{}); });
    suspend();
    ++wakes;
    sawAborted = driver_.IsAborted();
    suspend();
    secondWake = true;
  }

 private:
  TSamplerClass& driver_;
};

TEST(FinishSend, AFailureInsideTheSynchronizedCallWakesTheThreadOnce) {
  FailingDriver driver;
  // failSend shows an error box, and this queues the Ok that answers it.
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  SendThread thread(driver);
  driver.SetBatchThread(&thread);
  thread.start();
  // Exactly one wake, followed by the thread back in its suspend, shows that the failure inside
  // the synchronized call resumed the thread once.
  ASSERT_TRUE(serveFor([&] { return thread.wakes == 1 && thread.isSuspended(); }));
  EXPECT_TRUE(thread.sawAborted);
  ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.text, "Error communicating with sampler");
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  // Its next suspend() holds until a new resume.
  platform::mainloop::waitForPosted(std::chrono::milliseconds(30));
  EXPECT_FALSE(thread.secondWake);
  // Only this explicit resume releases the second suspend. waitFor then joins the thread, so
  // secondWake can be read.
  thread.resume();
  thread.waitFor();
  EXPECT_TRUE(thread.secondWake);
}

// 96 kHz in 16 bits would be 30464 Hz.
TEST(SamplerDrivers, RatesAreThirtyTwoBits) {
  SampleSend send;
  send.Rate = 96000;
  EXPECT_EQ(send.Rate, 96000u);
  uint32_t received = 0;
  // The done procedure's second argument carries the rate as uint32_t, so 96000 passes through
  // whole.
  const ReceiveDoneProc done = [&received](uint8_t, uint32_t rate, int32_t) { received = rate; };
  done(2, 96000, 1000);
  EXPECT_EQ(received, 96000u);
}

TEST(StatusTexts, TheProgramsSinkWritesPanelOne) {
  testing_support::RecordingHost host;
  analysis::installDocumentHost(&host);
  TSMIDIDriver driver;
  // The driver writes through the panel handle returned by mainStatusPanel. The host records the
  // text on its panel 1 before it is uninstalled, and panel 0 stays empty.
  driver.SetStatusPanel(mainStatusPanel());
  driver.showStatus("Sending: 100%");
  analysis::installDocumentHost(nullptr);
  EXPECT_EQ(host.statusText(1), "Sending: 100%");
  EXPECT_EQ(host.statusText(0), "");
}

TEST(StatusTexts, TwoDecimalsInEveryLocale) {
  // Values are always shown with two decimals and a point: 100 becomes 100.00, and 0.126 rounds to
  // 0.13.
  EXPECT_EQ(percentText("Sending: ", 12.5), "Sending: 12.50%");
  EXPECT_EQ(percentText("Receiving: ", 100), "Receiving: 100.00%");
  EXPECT_EQ(percentText("Sending # 3: ", 0.126), "Sending # 3: 0.13%");
}

}  // namespace
