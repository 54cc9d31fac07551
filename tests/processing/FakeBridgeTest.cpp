// The scripted stand-in of the plug-in host library does what its script says, so the
// program's tests built on it can trust it.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "processing/TDLib.h"

namespace {

struct Received {
  std::vector<int16_t> samples;
  std::thread::id thread;
};
// Shared by the plain-function callback and the tests; SetUp clears it.
std::vector<Received> received;

int16_t keep(const void* data, int32_t bytes) {
  Received r;
  r.samples.resize(size_t(bytes) / 2);
  // Copies all `bytes`; a delivered byte count is always twice the samples here.
  std::memcpy(r.samples.data(), data, size_t(bytes));
  r.thread = std::this_thread::get_id();
  received.push_back(std::move(r));
  return 0;
}

class FakeBridge : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bridge.Unavailable);
    script = bridge.Library->function<void(const char*)>("FakeBridgeScript");
    ASSERT_NE(script, nullptr);
    // Reset before each test so no script state carries over between tests.
    script("reset\n");
    received.clear();
    bridge.SetCallback(&keep);
    bridge.SetSampleParams(16, 44100, 1);
  }
  int32_t deliver(const std::vector<int16_t>& samples) {
    void* buffer = bridge.GetDevBuf();
    // -100 tells a null buffer apart from the library's own results.
    if (!buffer) return -100;
    std::memcpy(buffer, samples.data(), samples.size() * 2);
    return bridge.Deliver(int16_t(samples.size() * 2));
  }

  TDLib bridge{"DXBridgeFake.dll"};
  void (*script)(const char*) = nullptr;
};

TEST_F(FakeBridge, ResultsFormatsAndBlocksFollowTheScript) {
  // The script fixes each call's result. With factor=2 and channels=2, the two samples come back
  // as eight; nullbuffer=2 makes the second GetDevBuf null. The later* values apply once the first
  // block has passed, and deliver=3:-5 makes the third buffer fail.
  script("setup=-808\nconnect=0\nload=4\ninit=1\nfactor=2\nchannels=2\nlaterchannels=1\nlaterrate=22050\n"
         "nullbuffer=2\ndeliver=3:-5\n");
  EXPECT_EQ(bridge.InitPlugins(0), 1);
  EXPECT_EQ(bridge.SetupFilter(0, nullptr), -808);
  EXPECT_EQ(bridge.LoadPersistData("x"), 4);
  ASSERT_EQ(bridge.Connect(), 0);
  EXPECT_EQ(bridge.GetNumOutChans(), 2);
  EXPECT_EQ(bridge.GetOutRate(), 44100);
  EXPECT_EQ(deliver({1, 2}), 0);
  EXPECT_EQ(bridge.GetDevBuf(), nullptr);  // the second buffer
  EXPECT_EQ(deliver({3}), 0);              // the third buffer, the second block
  EXPECT_EQ(bridge.GetNumOutChans(), 1);
  EXPECT_EQ(bridge.GetOutRate(), 22050);
  EXPECT_EQ(deliver({4}), -5);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].samples, (std::vector<int16_t>{1, 1, 2, 2, 1, 1, 2, 2}));
  EXPECT_EQ(received[1].samples, (std::vector<int16_t>{3, 3}));
}

TEST_F(FakeBridge, CallbacksFromItsOwnThreadEndBeforeStopGraphReturns) {
  script("thread=1\n");
  ASSERT_EQ(bridge.Connect(), 0);
  // Fifty buffers, each two samples both equal to the loop index.
  for (int16_t i = 0; i < 50; ++i) EXPECT_EQ(deliver({i, i}), 0);
  bridge.StopGraph();
  // All 50 callbacks came in, on the library's own thread, by the time StopGraph returned.
  ASSERT_EQ(received.size(), 50u);
  for (const Received& r : received) EXPECT_NE(r.thread, std::this_thread::get_id());
  EXPECT_EQ(received[49].samples, (std::vector<int16_t>{49, 49}));
}

TEST_F(FakeBridge, AHeldBlockWaitsForRelease) {
  script("hold=2\n");
  ASSERT_EQ(bridge.Connect(), 0);
  EXPECT_EQ(deliver({1, 2}), 0);  // Deliver(4)
  ASSERT_NE(bridge.GetDevBuf(), nullptr);
  // The second block is held, so this Deliver blocks; it runs on its own thread.
  std::thread held([&] { bridge.Deliver(2); });
  // Polls the fake's log until the held Deliver has entered the library, so the count below is
  // taken while it is held.
  while (std::string(bridge.Library->function<const char*()>("FakeBridgeLog")()).find("Deliver(2)\n") ==
         std::string::npos)
    std::this_thread::yield();
  EXPECT_EQ(received.size(), 1u);
  // Release lets the held block through; join waits until its callback has run.
  script("release\n");
  held.join();
  EXPECT_EQ(received.size(), 2u);
}

}  // namespace
