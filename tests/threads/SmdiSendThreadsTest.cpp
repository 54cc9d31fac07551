// The send thread beside the SMDI driver: the thread hands SendSample to the main thread
// through synchronize and suspends; the driver's later steps run on the main thread and
// its end resumes the thread once, which then reads the abort flag and the stored
// sample the main thread wrote.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Thread.h"
#include "platform/Timers.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/SimSmdiRig.h"
#include "support/SimSmdiSampler.h"
#include "transfer/SMIDIDriver.h"

namespace {

namespace aspi = platform::aspi;

class SendThread final : public platform::Thread {
 public:
  SendThread(transfer::TSMIDIDriver& driver, transfer::SampleSend send)
      : driver_(driver), send_(std::move(send)) {}
  std::atomic<bool> woke{false};
  bool sawAborted = false;  // read after the thread has ended

 protected:
  void execute() override {
    synchronize([this] { driver_.SendSample(send_); });
    suspend();
    sawAborted = driver_.IsAborted();
    woke = true;
  }

 private:
  transfer::TSMIDIDriver& driver_;
  transfer::SampleSend send_;
};

TEST(SmdiSendThreads, TheEndOfASendResumesTheThreadOnce) {
  platform::mainloop::install(nullptr);
  platform::timers().useManualClock();
  testing_support::RecordingBoxes boxes;
  platform::installDialogService(&boxes);
  for (const bool samplerAborts : {false, true}) {
    SCOPED_TRACE(samplerAborts ? "sampler aborts" : "stored");
    testing_support::SimSmdiSampler sampler;
    sampler.packetLength = 4;
    if (samplerAborts) sampler.abortAtPacket = 1;
    testing_support::SimSmdiRig rig(sampler);
    transfer::TSMIDIDriver& driver = rig.driver;
    rig.stream.assign(std::vector<uint8_t>{1, 0, 3, 2, 0xFF, 0xFF, 5, 6});
    transfer::SampleSend send;
    send.Name = "A";
    send.Number = 5;
    send.Length = 8;
    send.RegionOnly = true;
    SendThread thread(driver, send);
    driver.SetBatchThread(&thread);
    thread.start();
    ASSERT_TRUE(testing_support::serveMainLoop([&] { return thread.woke.load(); },
                                               std::chrono::seconds(10),
                                               [] { aspi::SimBus::step(); }));
    thread.waitFor();
    EXPECT_EQ(thread.sawAborted, samplerAborts);
    EXPECT_EQ(sampler.samples().count(5), samplerAborts ? 0u : 1u);
    aspi::SimBus::runUntilIdle();
    EXPECT_TRUE(driver.idle());
  }
  platform::installDialogService(nullptr);
  platform::timers().useRealClock();
}

}  // namespace
