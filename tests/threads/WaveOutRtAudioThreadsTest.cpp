// The RtAudio device's notifier thread and RtAudio's audio callback against the main
// thread: blocks written, rewritten in place under the device's lock, the volume and the
// position read and set, a reset in mid-play and a close while the notifier runs; and the
// loop player's reloads, whose reads the audio thread must not wait for. It
// needs a sound server (./test.sh starts one with a null sink) and skips without one; the
// queue the device is built on also runs under two threads of the test's own, as the
// device drives it, with no sound server. No Qt event loop runs here, so the thread
// sanitizer's build of this program checks our code and the sound libraries it calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Bytes.h"
#include "platform/MainLoop.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutQueue.h"
#include "platform/SampleSource.h"
#include "platform/WaveOutRtAudio.h"
#include "playback/WaveAudiotest.h"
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

// Without a sound server the same queue runs as the RtAudio device runs it: an audio
// thread takes a 10 ms period at a time (with an underflow now and then), and a notifier
// marks as heard what the device no longer holds and, on request, ends the play by
// itself as a stream stopped by an error does.
class TwoThreadDevice final : public wo::QueuedDevice {
 public:
  explicit TwoThreadDevice(std::weak_ptr<wo::DoneSink> sink)
      : QueuedDevice(0, wo::Format{2, kRate, 16}, std::move(sink)) {
    audio_ = std::thread([this] { playPeriods(); });
    notifier_ = std::thread([this] { notifyHeard(); });
  }
  ~TwoThreadDevice() override {
    shutdown();
    stopping_ = true;
    audio_.join();
    notifier_.join();
  }
  void endByItself() { endRequested_ = true; }
  // Periods the audio thread has taken so far.
  uint64_t periods() const { return periods_; }

 private:
  static constexpr size_t kPeriod = kRate / 100;
  static constexpr uint64_t kHeldFrames = 4 * kPeriod;

  void playPeriods() {
    std::vector<int16_t> out(kPeriod * 2);
    for (unsigned n = 0; !stopping_; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (n % 7 == 0) addUnderflow(kPeriod);
      render(out.data(), kPeriod, 2);
      ++periods_;
    }
  }
  void notifyHeard() {
    while (!stopping_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (endRequested_.exchange(false)) returnAll();
      const Progress p = progress();
      // The periods the device holds are heard once it has gone on to silence.
      const uint64_t lag = kHeldFrames > p.silentFrames ? kHeldFrames - p.silentFrames : 0;
      markPlayed(p.handed - std::min<uint64_t>(p.handed, lag * 4), p);
    }
  }

  std::atomic<bool> stopping_{false};
  std::atomic<bool> endRequested_{false};
  std::atomic<uint64_t> periods_{0};
  std::thread audio_;
  std::thread notifier_;
};

// Plays on the device while the main thread does what the player does meanwhile; with
// endByItself, also a play the device ends by itself. Ends by destroying the device in
// mid-play, before its blocks go.
void playBesideTheMainThread(std::unique_ptr<wo::Device>& owned, NoticeLog& log,
                             const std::function<void()>& endByItself = {}) {
  wo::Device& device = *owned;
  std::array<std::vector<uint8_t>, 4> blocks;
  std::array<wo::Header, 4> headers;
  const auto writeAll = [&] {
    log.done.clear();
    for (size_t i = 0; i < headers.size(); ++i) {
      blocks[i].assign(kBlockBytes, uint8_t(i));
      headers[i].data = blocks[i].data();
      headers[i].length = kBlockBytes;
      ASSERT_EQ(device.prepare(headers[i]), wo::kNoError);
      ASSERT_EQ(device.write(headers[i]), wo::kNoError);
    }
  };
  const auto allReturnedInOrder = [&] {
    ASSERT_EQ(log.done.size(), headers.size());
    for (size_t i = 0; i < headers.size(); ++i) EXPECT_EQ(log.done[i], &headers[i]);
  };
  const auto allReturned = [&] { return log.done.size() == headers.size(); };
  // What the main thread does while a play sounds: a reload under the device's lock,
  // the solo volumes and the cursor's position.
  uint32_t round = 0;
  const auto meanwhile = [&] {
    {
      std::lock_guard lock(device.dataLock());
      for (auto& block : blocks)
        platform::writeLE16(block.data() + (round * 4) % kBlockBytes, uint16_t(round));
    }
    uint32_t volume = 0;
    device.getVolume(volume);
    device.setVolume(round % 2 == 0 ? 0xFFFFFFFFu : 0x8000FFFFu);
    uint64_t position = 0;
    device.position(position);
    (void)device.starvedFrames();
    ++round;
  };

  // Played out: one notice per block, in the order written, once all was heard.
  writeAll();
  serveMainLoop(allReturned, std::chrono::seconds(20), meanwhile);
  allReturnedInOrder();
  uint64_t position = 0;
  ASSERT_EQ(device.position(position), wo::kNoError);
  EXPECT_GE(position, uint64_t(headers.size()) * kBlockBytes);

  // A reset in mid-play returns what is left at once, in order.
  writeAll();
  serveMainLoop([&] { return !log.done.empty(); }, std::chrono::seconds(20), meanwhile);
  ASSERT_EQ(device.reset(), wo::kNoError);
  serveMainLoop(allReturned, std::chrono::seconds(5));
  allReturnedInOrder();
  ASSERT_EQ(device.position(position), wo::kNoError);
  EXPECT_EQ(position, 0u);

  if (endByItself) {
    writeAll();
    serveMainLoop([&] { return !log.done.empty(); }, std::chrono::seconds(20), meanwhile);
    endByItself();
    serveMainLoop(allReturned, std::chrono::seconds(5), meanwhile);
    allReturnedInOrder();
  }

  // Gone in mid-play: the destructor resets and closes while the threads run.
  writeAll();
  serveMainLoop([] { return false; }, std::chrono::milliseconds(30), meanwhile);
  owned.reset();
  platform::mainloop::runPending();
}

TEST(WaveOutRtAudioThreads, NotifierAndCallbackBesideTheMainThread) {
  platform::mainloop::install(nullptr);
  wo::Backend& rt = wo::rtAudioBackend();
  if (rt.deviceCount() == 0) GTEST_SKIP() << "no sound server or card answers";

  auto log = std::make_shared<NoticeLog>();
  std::unique_ptr<wo::Device> device;
  ASSERT_EQ(rt.open(-1, wo::Format{2, kRate, 16}, log, device), wo::kNoError);
  playBesideTheMainThread(device, *log);
}

TEST(WaveOutRtAudioThreads, TheQueueDrivenAsTheDeviceDrivesItWithoutASoundServer) {
  platform::mainloop::install(nullptr);
  auto log = std::make_shared<NoticeLog>();
  auto made = std::make_unique<TwoThreadDevice>(log);
  TwoThreadDevice* const queue = made.get();
  std::unique_ptr<wo::Device> device = std::move(made);
  playBesideTheMainThread(device, *log, [queue] { queue->endByItself(); });
}

// Waits up to two seconds for the device's audio thread to take five more periods.
bool playsOn(const TwoThreadDevice& device) {
  const uint64_t from = device.periods();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (device.periods() < from + 5 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return device.periods() >= from + 5;
}

TEST(WaveOutRtAudioThreads, TheAudioThreadPlaysOnWhileANoticeIsPosted) {
  // Posting wakes the event loop, which may take its time on a busy machine.
  std::atomic<TwoThreadDevice*> device{nullptr};
  std::atomic<bool> armed{false};
  std::atomic<bool> playedOn{false};
  std::atomic<bool> woken{false};
  platform::mainloop::install([&] {
    if (!armed.exchange(false)) return;
    playedOn = playsOn(*device.load());
    woken = true;
  });
  auto log = std::make_shared<NoticeLog>();
  {
    auto made = std::make_unique<TwoThreadDevice>(log);
    device = made.get();
    std::vector<uint8_t> block(kBlockBytes / 5, 0x11);
    wo::Header header;
    header.data = block.data();
    header.length = uint32_t(block.size());
    ASSERT_EQ(made->prepare(header), wo::kNoError);
    armed = true;
    ASSERT_EQ(made->write(header), wo::kNoError);
    serveMainLoop([&] { return log->done.size() == 1 && woken; }, std::chrono::seconds(10));
    EXPECT_EQ(log->done.size(), 1u);
    EXPECT_TRUE(playedOn) << "the device waited for the notice's post";
  }
  platform::mainloop::install(nullptr);
}

// The loop player's device, made by the player's own open.
class TwoThreadBackend final : public wo::Backend {
 public:
  int deviceCount() override { return 1; }
  int deviceCaps(int, wo::DeviceCaps& caps) override {
    caps.name = "two threads";
    caps.channels = 2;
    return wo::kNoError;
  }
  int open(int, const wo::Format&, std::weak_ptr<wo::DoneSink> sink,
           std::unique_ptr<wo::Device>& device) override {
    auto made = std::make_unique<TwoThreadDevice>(std::move(sink));
    opened = made.get();
    device = std::move(made);
    return wo::kNoError;
  }
  TwoThreadDevice* opened = nullptr;
};

// A sample whose next read, once armed, first runs a call of the test's own (as a read
// from a slow sample would take its time), on the reading thread.
class SlowSample final : public platform::SampleSource {
 public:
  explicit SlowSample(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void armNextRead(std::function<void()> whileReading) { whileReading_ = std::move(whileReading); }
  void fill(uint8_t value) { std::memset(bytes_.data(), value, bytes_.size()); }
  int64_t readAt(int64_t offset, void* dst, int64_t n) const override {
    if (whileReading_) std::exchange(whileReading_, {})();
    const int64_t size = int64_t(bytes_.size());
    const int64_t from = std::clamp<int64_t>(offset, 0, size);
    const int64_t take = std::clamp<int64_t>(size - from, 0, n);
    std::memcpy(dst, bytes_.data() + from, size_t(take));
    std::memset(static_cast<uint8_t*>(dst) + take, 0, size_t(n - take));
    return take;
  }
  int64_t size() const override { return int64_t(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  mutable std::function<void()> whileReading_;
};

// The loop player's ring loop of the whole sample, three blocks of a second.
void startRingLoop(playback::twabeAudio& player, SlowSample& sample) {
  player.Stream = &sample;
  player.Channels = 2;
  player.Rate = kRate;
  player.BufferSeconds = 1;
  player.BufferCount = 3;
  ASSERT_EQ(player.Open(), 0);
  ASSERT_EQ(player.PlayRange(0, sample.size(), true), 0);
}

// The ring loop on a device, with the main thread reloading the blocks that are queued
// and served between the reloads, as edits during a play do.
void reloadWhilePlaying(playback::twabeAudio& player, SlowSample& sample, int reloads) {
  startRingLoop(player, sample);
  for (int i = 0; i < reloads; ++i) {
    sample.fill(uint8_t(i));
    player.Reload();
    serveMainLoop([] { return false; }, std::chrono::milliseconds(20));
  }
  uint64_t position = 0;
  ASSERT_EQ(player.WaveOut->position(position), wo::kNoError);
  EXPECT_GT(position, 0u);
  player.Stop();
  player.Close();
  platform::mainloop::runPending();
}

TEST(WaveOutRtAudioThreads, TheAudioThreadPlaysOnWhileTheLoopPlayerReloadsASlowSample) {
  platform::mainloop::install(nullptr);
  TwoThreadBackend backend;
  wo::installBackend(&backend);
  SlowSample sample(std::vector<uint8_t>(4 * kRate / 2));  // half a second
  {
    playback::twabeAudio player;
    bool playedOn = false;
    startRingLoop(player, sample);
    // The reload's read of the first block: the device plays on meanwhile.
    sample.armNextRead([&] { playedOn = playsOn(*backend.opened); });
    player.Reload();
    EXPECT_TRUE(playedOn) << "the device waited for the reload's read";
    player.Stop();
    player.Close();
  }
  {
    playback::twabeAudio player;
    reloadWhilePlaying(player, sample, 20);
  }
  wo::installBackend(nullptr);
}

TEST(WaveOutRtAudioThreads, TheLoopPlayerReloadsWhileTheCallbackPlays) {
  platform::mainloop::install(nullptr);
  wo::installBackend(&wo::rtAudioBackend());
  if (wo::rtAudioBackend().deviceCount() == 0) {
    wo::installBackend(nullptr);
    GTEST_SKIP() << "no sound server or card answers";
  }
  SlowSample sample(std::vector<uint8_t>(4 * kRate / 2));
  {
    playback::twabeAudio player;
    reloadWhilePlaying(player, sample, 30);
  }
  wo::installBackend(nullptr);
}

}  // namespace
