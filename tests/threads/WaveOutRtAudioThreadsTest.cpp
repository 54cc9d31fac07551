// The RtAudio device's notifier thread and RtAudio's audio callback against the main
// thread: blocks written, rewritten in place under the device's lock, the volume and the
// position read and set, a reset in mid-play and a close while the notifier runs. It
// needs a sound server (./test.sh starts one with a null sink) and skips without one. No
// Qt event loop runs here, so the thread sanitizer's build of this program checks our
// code and the sound libraries it calls alone.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Bytes.h"
#include "platform/MainLoop.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutRtAudio.h"
#include "support/ServeMainLoop.h"

namespace {

namespace wo = platform::waveout;
using testing_support::serveMainLoop;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBlockBytes = 4 * kRate / 20;  // 50 ms of 16-bit stereo

// The done notices, as the player's hidden window receives them.
class NoticeLog final : public wo::DoneSink {
 public:
  void waveDone(wo::Header* header) override {
    EXPECT_TRUE(platform::mainloop::isMainThread());
    done.push_back(header);
  }
  std::vector<wo::Header*> done;
};

TEST(WaveOutRtAudioThreads, NotifierAndCallbackBesideTheMainThread) {
  platform::mainloop::install(nullptr);
  wo::Backend& rt = wo::rtAudioBackend();
  if (rt.deviceCount() == 0) GTEST_SKIP() << "no sound server or card answers";

  auto log = std::make_shared<NoticeLog>();
  std::unique_ptr<wo::Device> device;
  ASSERT_EQ(rt.open(-1, wo::Format{2, kRate, 16}, log, device), wo::kNoError);

  std::array<std::vector<uint8_t>, 4> blocks;
  std::array<wo::Header, 4> headers;
  const auto writeAll = [&] {
    for (size_t i = 0; i < headers.size(); ++i) {
      blocks[i].assign(kBlockBytes, uint8_t(i));
      headers[i].data = blocks[i].data();
      headers[i].length = kBlockBytes;
      ASSERT_EQ(device->prepare(headers[i]), wo::kNoError);
      ASSERT_EQ(device->write(headers[i]), wo::kNoError);
    }
  };
  // What the main thread does while a play sounds: a reload under the device's lock,
  // the solo volumes and the cursor's position.
  uint32_t round = 0;
  const auto meanwhile = [&] {
    {
      std::lock_guard lock(device->dataLock());
      for (auto& block : blocks)
        platform::writeLE16(block.data() + (round * 4) % kBlockBytes, uint16_t(round));
    }
    uint32_t volume = 0;
    device->getVolume(volume);
    device->setVolume(round % 2 == 0 ? 0xFFFFFFFFu : 0x8000FFFFu);
    uint64_t position = 0;
    device->position(position);
    (void)device->starvedFrames();
    ++round;
  };

  // Played out: one notice per block, in the order written, once all was heard.
  writeAll();
  ASSERT_TRUE(serveMainLoop([&] { return log->done.size() == headers.size(); },
                            std::chrono::seconds(20), meanwhile));
  for (size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(log->done[i], &headers[i]);
  uint64_t position = 0;
  ASSERT_EQ(device->position(position), wo::kNoError);
  EXPECT_GE(position, uint64_t(headers.size()) * kBlockBytes);

  // A reset in mid-play returns what is left at once, in order.
  log->done.clear();
  writeAll();
  serveMainLoop([&] { return !log->done.empty(); }, std::chrono::seconds(20), meanwhile);
  ASSERT_EQ(device->reset(), wo::kNoError);
  serveMainLoop([&] { return log->done.size() == headers.size(); }, std::chrono::seconds(5));
  ASSERT_EQ(log->done.size(), headers.size());
  for (size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(log->done[i], &headers[i]);
  ASSERT_EQ(device->position(position), wo::kNoError);
  EXPECT_EQ(position, 0u);

  // Gone in mid-play: the destructor resets and closes while the notifier runs.
  writeAll();
  serveMainLoop([] { return false; }, std::chrono::milliseconds(30), meanwhile);
  device.reset();
  platform::mainloop::runPending();
}

}  // namespace
