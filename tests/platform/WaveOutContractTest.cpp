// What the loop player relies on from a wave-out device, as one table of cases run on
// every backend. The virtual device always runs, on the tests' manual clock and on the
// real-time clock of BRACKENLOOP_AUDIO=virtual; RtAudio runs only on the test sound
// server that ./test.sh starts. Where the clock is not the test's, the cases check
// order, counts and byte totals, never times.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutRtAudio.h"
#include "platform/WaveOutVirtual.h"

namespace wo = platform::waveout;

namespace {

using Virtual = wo::VirtualAudio;

// The notices one open received, in order, and whether each came on the main thread.
struct Recorder final : wo::DoneSink {
  std::vector<const wo::Header*> done;
  // Set when any notice arrives off the main thread, and stays set.
  bool offMainThread = false;
  void waveDone(wo::Header* h) override {
    if (!platform::mainloop::isMainThread()) offMainThread = true;
    done.push_back(h);
  }
};

// A header with its own bytes: sample k of block `seed` is (seed * 1000 + k) mod 32768.
struct Block {
  std::vector<uint8_t> bytes;
  wo::Header h;
  // Writes little-endian 16-bit samples: for seed 2 and length 6, samples 2000, 2001 and 2002 give
  // bytes D0 07 D1 07 D2 07; an odd last byte is set to 0x55.
  explicit Block(size_t length, int seed = 0) : bytes(length) {
    for (size_t i = 0; i + 1 < length; i += 2) {
      const uint16_t v = uint16_t((seed * 1000 + i / 2) % 32768);
      bytes[i] = uint8_t(v);
      bytes[i + 1] = uint8_t(v >> 8);
    }
    if (length % 2) bytes.back() = 0x55;
    // The header points into bytes, so a Block must not move once queued; cases that make several
    // keep them in a std::deque, whose emplace_back leaves earlier elements in place.
    h.data = bytes.data();
    h.length = uint32_t(length);
  }
};

// How a case plays on one backend.
class Rig {
 public:
  virtual ~Rig() = default;
  virtual bool isVirtual() const = 0;
  // A rig that is not available makes the case skip.
  virtual bool available() = 0;
  virtual wo::Backend& backend() = 0;
  // Plays while serving the event loop until pred() holds; false when it never did.
  virtual bool runUntil(const std::function<bool()>& pred) = 0;
  // Plays on a little while, serving the event loop.
  virtual void settle() = 0;
};

class VirtualRig final : public Rig {
 public:
  bool isVirtual() const override { return true; }
  bool available() override { return true; }
  wo::Backend& backend() override { return Virtual::manual(); }
  // Each step delivers pending notices with pump, tests pred, then moves the manual clock 441
  // frames (10 ms at 44.1 kHz); after 100000 steps one last check decides.
  bool runUntil(const std::function<bool()>& pred) override {
    for (int step = 0; step < 100000; ++step) {
      Virtual::pump();
      if (pred()) return true;
      Virtual::manual().advance(441);
    }
    return pred();
  }
  // 100 steps of 441 frames, about one second at 44.1 kHz.
  void settle() override {
    for (int step = 0; step < 100; ++step) {
      Virtual::manual().advance(441);
      Virtual::pump();
    }
  }
};

// Serves the event loop while a backend plays on its own threads.
class ThreadedRig : public Rig {
 public:
  bool isVirtual() const override { return false; }
  // Up to 1000 rounds of running posted work, testing pred and waiting at most 10 ms for more.
  bool runUntil(const std::function<bool()>& pred) override {
    for (int waited = 0; waited < 1000; ++waited) {
      platform::mainloop::runPending();
      if (pred()) return true;
      platform::mainloop::waitForPosted(std::chrono::milliseconds(10));
    }
    platform::mainloop::runPending();
    return pred();
  }
  // About 200 ms of serving posted work.
  void settle() override {
    for (int waited = 0; waited < 20; ++waited) {
      platform::mainloop::runPending();
      platform::mainloop::waitForPosted(std::chrono::milliseconds(10));
    }
    platform::mainloop::runPending();
  }
};

// The virtual device as BRACKENLOOP_AUDIO=virtual runs it: its clock follows real time.
class RealTimeVirtualRig final : public ThreadedRig {
 public:
  bool available() override { return true; }
  wo::Backend& backend() override { return Virtual::realTime(); }
};

class RtAudioRig final : public ThreadedRig {
 public:
  bool available() override {
    // Probed once per process: PULSE_SERVER must be set, some device must exist, and a mono open
    // on the default device must succeed.
    static const bool usable = [] {
      if (!std::getenv("PULSE_SERVER")) return false;
      if (wo::rtAudioBackend().deviceCount() <= 0) return false;
      Recorder r;
      // The shared_ptr wraps a stack Recorder with a deleter that does nothing; d is declared
      // after r, so the device closes before r goes.
      auto sink = std::shared_ptr<Recorder>(&r, [](Recorder*) {});
      std::unique_ptr<wo::Device> d;
      return wo::rtAudioBackend().open(-1, {1, 44100, 16}, sink, d) == wo::kNoError;
    }();
    return usable;
  }
  wo::Backend& backend() override { return wo::rtAudioBackend(); }
};

// Everything a case needs: the rig, a sink and an open device.
struct Bed {
  explicit Bed(Rig& r) : rig(r) {}
  Rig& rig;
  std::shared_ptr<Recorder> sink = std::make_shared<Recorder>();
  std::unique_ptr<wo::Device> device;

  // The format is {channels, rate, bits}, defaulting to mono 44.1 kHz 16-bit on the default id -1.
  int open(wo::Format format = {1, 44100, 16}, int id = -1) {
    return rig.backend().open(id, format, sink, device);
  }
  // Returns prepare's error if it gives one, else write's; 0 is success.
  int queue(Block& b) {
    if (const int e = device->prepare(b.h)) return e;
    return device->write(b.h);
  }
  // True once at least n notices have come; false if the rig gave up first.
  bool waitForNotices(size_t n) {
    return rig.runUntil([&] { return sink->done.size() >= n; });
  }
  // Position is a count of bytes played, as the cases' checks against byte totals show.
  uint64_t position() {
    uint64_t p = 0;
    EXPECT_EQ(device->position(p), wo::kNoError);
    return p;
  }
};

struct Case {
  const char* name;
  // Cases marked this way run only on the manual-clock virtual rig, because they steer its clock,
  // device list or failures.
  bool virtualOnly;
  std::function<void(Bed&)> run;
};

// 0.05 s of mono 44.1 kHz; no header is longer than twice this.
constexpr size_t kShort = 4410;

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"DeviceIdsAndCaps", false,
       [](Bed& bed) {
         wo::Backend& b = bed.rig.backend();
         const int count = b.deviceCount();
         ASSERT_GE(count, 1);
         wo::DeviceCaps caps;
         EXPECT_EQ(b.deviceCaps(-1, caps), wo::kNoError);
         // A device name is at most 31 characters.
         EXPECT_LE(caps.name.size(), 31u);
         // Ids run from 0 to count - 1, plus -1 for the default; count and -2 are out of range,
         // and a refused open leaves device empty.
         EXPECT_EQ(b.deviceCaps(count, caps), wo::kBadDeviceId);
         EXPECT_EQ(b.deviceCaps(-2, caps), wo::kBadDeviceId);
         EXPECT_EQ(bed.open({1, 44100, 16}, count), wo::kBadDeviceId);
         EXPECT_EQ(bed.device, nullptr);
       }},
      {"NoDeviceAtAll", true,
       [](Bed& bed) {
         // With an empty device list the default id has no driver behind it, and id 0 does not
         // exist.
         Virtual::manual().setDevices({});
         EXPECT_EQ(bed.rig.backend().deviceCount(), 0);
         EXPECT_EQ(bed.open({1, 44100, 16}, -1), wo::kNoDriver);
         EXPECT_EQ(bed.open({1, 44100, 16}, 0), wo::kBadDeviceId);
       }},
      {"DeviceListNames", true,
       [](Bed& bed) {
         Virtual::manual().setDevices({"First", std::string(40, 'x')});
         wo::Backend& b = bed.rig.backend();
         EXPECT_EQ(b.deviceCount(), 2);  // -1 adds nothing
         wo::DeviceCaps caps;
         ASSERT_EQ(b.deviceCaps(1, caps), wo::kNoError);
         // A 40-character name comes back cut to 31.
         EXPECT_EQ(caps.name, std::string(31, 'x'));
         ASSERT_EQ(b.deviceCaps(-1, caps), wo::kNoError);
         EXPECT_EQ(caps.name, "Default output");  // not a second "First"
       }},
      {"BadFormats", false,
       [](Bed& bed) {
         // Refused: 3 and 0 channels, 8-bit samples, and a rate of 0.
         EXPECT_EQ(bed.open({3, 44100, 16}), wo::kBadFormat);
         EXPECT_EQ(bed.open({0, 44100, 16}), wo::kBadFormat);
         EXPECT_EQ(bed.open({1, 44100, 8}), wo::kBadFormat);
         EXPECT_EQ(bed.open({1, 0, 16}), wo::kBadFormat);
         // A rate no sound card plays: its period buffers would be sized by it.
         EXPECT_EQ(bed.open({2, 4294967295u, 16}), wo::kBadFormat);
         // 2^31 and kMaxRate + 1 lie above kMaxRate and are refused too.
         EXPECT_EQ(bed.open({1, 2147483648u, 16}), wo::kBadFormat);
         EXPECT_EQ(bed.open({1, wo::kMaxRate + 1, 16}), wo::kBadFormat);
         EXPECT_EQ(bed.device, nullptr);
       }},
      {"TheHighestRateOpensAndPlays", true,
       [](Bed& bed) {
         // A stereo 16-bit frame is 4 bytes, so the 4000 bytes below are 1000 frames.
         ASSERT_EQ(bed.open({2, wo::kMaxRate, 16}), wo::kNoError);
         Block a(4 * 1000, 1);
         ASSERT_EQ(bed.queue(a), wo::kNoError);
         ASSERT_TRUE(bed.waitForNotices(1));
         EXPECT_EQ(Virtual::manual().played(), a.bytes);
       }},
      // One long advance, as a stalled clock gives, plays in periods: every header starts
      // at its own frame, the second one well past the first period.
      {"ALongStretchPlaysEveryHeaderInOrder", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         // a is 150000 mono frames and b is 1000, so one advance of 400000 frames covers both.
         Block a(2 * 150000, 1), b(2 * 1000, 2);
         ASSERT_EQ(bed.queue(a), wo::kNoError);
         ASSERT_EQ(bed.queue(b), wo::kNoError);
         Virtual& v = Virtual::manual();
         v.advance(400000);
         ASSERT_EQ(v.writes().size(), 2u);
         EXPECT_EQ(v.writes()[0].startedAt, 0u);
         EXPECT_EQ(v.writes()[1].startedAt, 150000u);
         std::vector<uint8_t> expected = a.bytes;
         expected.insert(expected.end(), b.bytes.begin(), b.bytes.end());
         EXPECT_EQ(v.played(), expected);
         // Notices come only when pump runs, after the advance has played everything.
         Virtual::pump();
         EXPECT_EQ(bed.sink->done, (std::vector<const wo::Header*>{&a.h, &b.h}));
       }},
      {"InjectedOpenFailures", true,
       [](Bed& bed) {
         Virtual& v = Virtual::manual();
         // refuseRate and refuseChannels make opens with those values fail as kBadFormat;
         // failOpensWith makes later opens fail with that error until it is set back to 0.
         v.refuseRate(11025);
         v.refuseChannels(2);
         EXPECT_EQ(bed.open({1, 11025, 16}), wo::kBadFormat);
         EXPECT_EQ(bed.open({2, 44100, 16}), wo::kBadFormat);
         v.failOpensWith(wo::kNoMemory);
         EXPECT_EQ(bed.open({1, 44100, 16}), wo::kNoMemory);
         v.failOpensWith(0);
         ASSERT_EQ(bed.open({1, 44100, 16}), wo::kNoError);
         std::unique_ptr<wo::Device> second;
         // While one device is open, a second open, even on another id, returns kAllocated;
         // opens() lists only the one successful open with id -1.
         EXPECT_EQ(v.open(0, {1, 44100, 16}, bed.sink, second), wo::kAllocated);
         ASSERT_EQ(v.opens().size(), 1u);
         EXPECT_EQ(v.opens()[0].id, -1);
         EXPECT_EQ(v.opens()[0].format.rate, 44100u);
       }},
      {"InjectedWriteFailure", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         // Only the second write fails; its header stays unqueued and gets no notice, and c after
         // it plays normally.
         Virtual::manual().failWrite(2, wo::kNoMemory);
         Block a(kShort), b(kShort), c(kShort);
         EXPECT_EQ(bed.queue(a), wo::kNoError);
         EXPECT_EQ(bed.queue(b), wo::kNoMemory);
         EXPECT_FALSE(b.h.queued());
         EXPECT_EQ(bed.queue(c), wo::kNoError);
         ASSERT_TRUE(bed.waitForNotices(2));
         EXPECT_EQ(bed.sink->done, (std::vector<const wo::Header*>{&a.h, &c.h}));
       }},
      {"PrepareWriteUnprepareRules", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(kShort);
         // Writing a header that was never prepared is refused.
         EXPECT_EQ(bed.device->write(a.h), wo::kUnprepared);
         EXPECT_EQ(bed.device->prepare(a.h), wo::kNoError);
         EXPECT_EQ(bed.device->prepare(a.h), wo::kNoError);  // twice is harmless
         EXPECT_EQ(bed.device->write(a.h), wo::kNoError);
         // While queued, a header can be neither written again nor unprepared.
         EXPECT_EQ(bed.device->write(a.h), wo::kStillPlaying);
         EXPECT_EQ(bed.device->unprepare(a.h), wo::kStillPlaying);
         EXPECT_TRUE(a.h.prepared());
         EXPECT_TRUE(a.h.queued());
         ASSERT_TRUE(bed.waitForNotices(1));
         EXPECT_EQ(bed.sink->done.size(), 1u);  // the refused write added nothing
         EXPECT_FALSE(a.h.queued());
         EXPECT_EQ(bed.device->unprepare(a.h), wo::kNoError);
         EXPECT_FALSE(a.h.prepared());
         if (bed.rig.isVirtual()) {
           // The virtual device lists two of the refused calls as violations; taking them here
           // empties the list, so the check in Holds finds none.
           EXPECT_EQ(Virtual::manual().takeViolations().size(), 2u);
         }
       }},
      {"EmptyAndPartFrameHeaders", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open({2, 44100, 16}), wo::kNoError);
         // Stereo: ragged is 1000 frames plus 3 stray bytes, and whole is 500 frames.
         Block empty(0), ragged(4 * 1000 + 3, 1), whole(4 * 500, 2);
         ASSERT_EQ(bed.queue(empty), wo::kNoError);
         ASSERT_EQ(bed.queue(ragged), wo::kNoError);
         ASSERT_EQ(bed.queue(whole), wo::kNoError);
         ASSERT_TRUE(bed.waitForNotices(3));
         EXPECT_EQ(bed.sink->done,
                   (std::vector<const wo::Header*>{&empty.h, &ragged.h, &whole.h}));
         // Position counts whole frames only: 4 × (1000 + 500) = 6000 bytes, leaving out the 3
         // stray bytes and the empty header.
         EXPECT_EQ(bed.position(), 4u * 1500);
         if (!bed.rig.isVirtual()) return;
         // Only ragged's first 4000 bytes reach the output, followed directly by whole.
         std::vector<uint8_t> expected(ragged.bytes.begin(), ragged.bytes.begin() + 4000);
         expected.insert(expected.end(), whole.bytes.begin(), whole.bytes.end());
         EXPECT_EQ(Virtual::manual().played(), expected);
         // The empty header and the stray bytes leave no gap between ragged and whole.
         EXPECT_EQ(Virtual::manual().starvedFrames(), 0u);
       }},
      {"OneNoticePerHeaderInOrderOnTheMainThread", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         std::deque<Block> blocks;
         for (int i = 0; i < 5; ++i) ASSERT_EQ(bed.queue(blocks.emplace_back(kShort, i)), 0);
         ASSERT_TRUE(bed.waitForNotices(5));
         // Plays on a while, so a late duplicate notice would show in the count below.
         bed.rig.settle();
         ASSERT_EQ(bed.sink->done.size(), 5u);
         for (int i = 0; i < 5; ++i) EXPECT_EQ(bed.sink->done[size_t(i)], &blocks[size_t(i)].h);
         EXPECT_FALSE(bed.sink->offMainThread);
         // 5 × 4410 = 22050 bytes.
         EXPECT_EQ(bed.position(), 5 * kShort);
       }},
      {"NoticeOnlyOnceTheLastFrameIsPlayed", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(2000);  // 1000 frames
         ASSERT_EQ(bed.queue(a), 0);
         Virtual& v = Virtual::manual();
         // After 999 frames, 1998 bytes have played but not the last frame, so no notice comes
         // yet.
         v.advance(999);
         v.pump();
         EXPECT_TRUE(bed.sink->done.empty());
         EXPECT_EQ(bed.position(), 1998u);
         v.advance(1);
         v.pump();
         EXPECT_EQ(bed.sink->done.size(), 1u);
         ASSERT_EQ(v.writes().size(), 1u);
         EXPECT_EQ(v.writes()[0].writtenAt, 0u);
         EXPECT_EQ(v.writes()[0].startedAt, 0u);
       }},
      {"ResetReturnsEverythingAtOnce", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(2 * kShort, 1), b(2 * kShort, 2), c(2 * kShort, 3);
         for (Block* x : {&a, &b, &c}) ASSERT_EQ(bed.queue(*x), 0);
         // On the virtual rig 100 mono frames play before the reset, which then records its
         // position as 200 bytes.
         if (bed.rig.isVirtual()) Virtual::manual().advance(100);
         EXPECT_EQ(bed.device->reset(), wo::kNoError);
         for (Block* x : {&a, &b, &c}) EXPECT_FALSE(x->h.queued());
         // Reset hands back every header at once and sets position back to 0.
         EXPECT_EQ(bed.position(), 0u);
         platform::mainloop::runPending();
         // Notices for the reset headers arrive through the main loop, in queue order.
         EXPECT_EQ(bed.sink->done, (std::vector<const wo::Header*>{&a.h, &b.h, &c.h}));
         if (!bed.rig.isVirtual()) return;
         ASSERT_EQ(Virtual::manual().resets().size(), 1u);
         EXPECT_EQ(Virtual::manual().resets()[0].position, 200u);
       }},
      {"CloseRefusedWhileQueuedNoticesStillDelivered", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         std::deque<Block> blocks;
         std::vector<const wo::Header*> queued;
         for (int i = 0; i < 5; ++i) {
           ASSERT_EQ(bed.queue(blocks.emplace_back(2 * kShort, i)), 0);
           queued.push_back(&blocks.back().h);
         }
         // close is refused while headers are queued; after reset it succeeds and position is no
         // longer available.
         EXPECT_EQ(bed.device->close(), wo::kStillPlaying);
         ASSERT_EQ(bed.device->reset(), wo::kNoError);
         EXPECT_EQ(bed.device->close(), wo::kNoError);
         uint64_t p = 0;
         EXPECT_NE(bed.device->position(p), wo::kNoError);
         platform::mainloop::runPending();
         // Headers handed back by the reset still get their notices after close.
         EXPECT_EQ(bed.sink->done, queued);
       }},
      {"NoticesOfOneOpenBeforeTheNext", false,
       [](Bed& bed) {
         std::vector<std::string> order;
         struct Named final : wo::DoneSink {
           std::vector<std::string>& order;
           std::string name;
           Named(std::vector<std::string>& o, std::string n) : order(o), name(std::move(n)) {}
           void waveDone(wo::Header*) override { order.push_back(name); }
         };
         auto first = std::make_shared<Named>(order, "first");
         auto second = std::make_shared<Named>(order, "second");
         Block a(2 * kShort), b(2 * kShort), c(kShort);
         std::unique_ptr<wo::Device> d;
         ASSERT_EQ(bed.rig.backend().open(-1, {1, 44100, 16}, first, d), 0);
         for (Block* x : {&a, &b}) {
           d->prepare(x->h);
           ASSERT_EQ(d->write(x->h), 0);
         }
         d.reset();  // destruction resets and closes
         ASSERT_EQ(bed.rig.backend().open(-1, {1, 44100, 16}, second, d), 0);
         d->prepare(c.h);
         ASSERT_EQ(d->write(c.h), 0);
         ASSERT_TRUE(bed.rig.runUntil([&] { return order.size() >= 3; }));
         // Every notice of the first open must arrive before any of the second, even though the
         // second open began before the main loop ran.
         EXPECT_EQ(order, (std::vector<std::string>{"first", "first", "second"}));
       }},
      {"PositionCountsPlayedBytesAndStandsStillWhenStarved", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open({2, 44100, 16}), wo::kNoError);
         Block a(4 * 2205);
         ASSERT_EQ(bed.queue(a), 0);
         ASSERT_TRUE(bed.waitForNotices(1));
         EXPECT_EQ(bed.position(), 4u * 2205);
         // Playing on past the last header must not move position.
         bed.rig.settle();
         EXPECT_EQ(bed.position(), 4u * 2205);
         if (!bed.rig.isVirtual()) return;
         EXPECT_EQ(Virtual::manual().starvedFrames(), 0u);  // silence after the last header
       }},
      {"PositionIs64Bit", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(4000);
         ASSERT_EQ(bed.queue(a), 0);
         // Sets the played count 2 bytes short of 2^32; 2000 mono frames add 4000 bytes, carrying
         // past 32 bits.
         Virtual::manual().setPlayedCount((uint64_t(1) << 32) - 2);
         Virtual::manual().advance(2000);
         EXPECT_EQ(bed.position(), (uint64_t(1) << 32) - 2 + 4000);
       }},
      {"GapsBetweenHeadersOfOnePlay", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Virtual& v = Virtual::manual();
         Block a(200), b(200), c(200);
         v.advance(50);  // before the first header: not a gap
         ASSERT_EQ(bed.queue(a), 0);
         // a lasts 100 frames, so the 30 frames after it pass with nothing queued before b comes:
         // a gap.
         v.advance(100 + 30);
         ASSERT_EQ(bed.queue(b), 0);
         // b lasts 100 frames, then 7 idle ones; the reset ends the play, so those 7 do not count.
         v.advance(100 + 7);
         ASSERT_EQ(bed.device->reset(), 0);  // a reset ends the play
         ASSERT_EQ(bed.queue(c), 0);
         v.advance(100);
         // Only the 30 frames between a and b count, and the device reports the same figure as the
         // virtual backend.
         EXPECT_EQ(v.starvedFrames(), 30u);
         EXPECT_EQ(bed.device->starvedFrames(), 30u);
       }},
      {"VolumeIsASoftwareGainKeptAcrossOpens", false,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         uint32_t volume = 0;
         ASSERT_EQ(bed.device->getVolume(volume), 0);
         // Full volume reads as every bit set.
         EXPECT_EQ(volume, 0xFFFFFFFFu);
         ASSERT_EQ(bed.device->setVolume(0x40008000u), 0);
         // Closing and reopening keeps the last volume; the case sets full volume back at its end
         // so later cases start from it.
         bed.device.reset();
         ASSERT_EQ(bed.open(), wo::kNoError);
         ASSERT_EQ(bed.device->getVolume(volume), 0);
         EXPECT_EQ(volume, 0x40008000u);
         bed.device->setVolume(0xFFFFFFFFu);
       }},
      {"VolumeAppliesToWhatPlaysAfterIt", true,
       [](Bed& bed) {
         Virtual& v = Virtual::manual();
         v.setStartVolume(0x0000FFFFu);  // left full, right silent
         ASSERT_EQ(bed.open({2, 44100, 16}), wo::kNoError);
         Block a(4 * 200, 3);
         ASSERT_EQ(bed.queue(a), 0);
         v.advance(100);
         // 0x8000 in each half scales both channels by 0x8000 / 0xFFFF, about one half, from frame
         // 100 on.
         bed.device->setVolume(0x80008000u);
         v.advance(100);
         const std::vector<uint8_t>& out = v.played();
         ASSERT_EQ(out.size(), a.bytes.size());
         auto sample = [](const std::vector<uint8_t>& b, size_t i) {
           // Reads a little-endian signed 16-bit sample.
           return int16_t(b[2 * i] | b[2 * i + 1] << 8);
         };
         for (size_t f = 0; f < 200; ++f) {
           const int16_t l = sample(a.bytes, 2 * f), r = sample(a.bytes, 2 * f + 1);
           // Frames before 100 play at the start volume, left as is and right silent; from frame
           // 100 both sides are scaled, with integer division toward zero.
           const int16_t wantL = f < 100 ? l : int16_t(int32_t(l) * 0x8000 / 0xFFFF);
           const int16_t wantR = f < 100 ? 0 : int16_t(int32_t(r) * 0x8000 / 0xFFFF);
           ASSERT_EQ(sample(out, 2 * f), wantL) << f;
           ASSERT_EQ(sample(out, 2 * f + 1), wantR) << f;
         }
         ASSERT_EQ(v.volumes().size(), 1u);
         // volumes() records one change, at frame 100.
         EXPECT_EQ(v.volumes()[0].at, 100u);
       }},
      {"MonoVolumeUsesTheLowWord", true,
       [](Bed& bed) {
         Virtual& v = Virtual::manual();
         // Low word 0, high word full: mono takes the low word, so every byte plays as 0.
         v.setStartVolume(0xFFFF0000u);
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(400, 4);
         ASSERT_EQ(bed.queue(a), 0);
         v.advance(200);
         EXPECT_EQ(v.played(), std::vector<uint8_t>(400, 0));
       }},
      {"RewriteInPlaceIsHeard", true,
       [](Bed& bed) {
         ASSERT_EQ(bed.open(), wo::kNoError);
         Block a(400, 1);
         ASSERT_EQ(bed.queue(a), 0);
         Virtual& v = Virtual::manual();
         v.advance(100);
         {
           // Queued bytes are changed under the device's data lock; the first 200 bytes (100
           // frames) have played, and the rest is heard as rewritten.
           std::lock_guard lock(bed.device->dataLock());
           std::fill(a.bytes.begin() + 200, a.bytes.end(), uint8_t(0x7F));
         }
         v.advance(100);
         std::vector<uint8_t> expected = Block(400, 1).bytes;
         std::fill(expected.begin() + 200, expected.end(), uint8_t(0x7F));
         EXPECT_EQ(v.played(), expected);
       }},
  };
  return table;
}

enum class Backend { Virtual, RealTimeVirtual, RtAudio };
// Indexed by Backend's value, so the order must match the enum.
constexpr const char* kBackendNames[] = {"Virtual", "RealTimeVirtual", "RtAudio"};

struct Param {
  Backend backend;
  size_t index;
};

void PrintTo(const Param& p, std::ostream* os) {
  *os << kBackendNames[int(p.backend)] << " " << cases()[p.index].name;
}

class WaveOutContract : public testing::TestWithParam<Param> {};

TEST_P(WaveOutContract, Holds) {
  // The rigs are static, so RtAudioRig's one-time probe is shared by every instance of the test.
  static VirtualRig virtualRig;
  static RealTimeVirtualRig realTimeRig;
  static RtAudioRig rtRig;
  Rig* const rigs[] = {&virtualRig, &realTimeRig, &rtRig};
  Rig& rig = *rigs[int(GetParam().backend)];
  if (!rig.available()) GTEST_SKIP() << "no audio output device";
  Bed bed(rig);
  cases()[GetParam().index].run(bed);
  // Closing the device and draining the loop keeps one case's notices out of the next.
  bed.device.reset();
  platform::mainloop::runPending();
  if (rig.isVirtual()) {
    // Any violation the virtual device recorded and the case did not take fails the case.
    EXPECT_EQ(Virtual::manual().takeViolations(), std::vector<std::string>{});
  }
}

// Every case runs on the manual virtual rig; the other two rigs get only cases not marked
// virtualOnly.
std::vector<Param> params() {
  std::vector<Param> out;
  for (Backend b : {Backend::Virtual, Backend::RealTimeVirtual, Backend::RtAudio})
    for (size_t i = 0; i < cases().size(); ++i)
      if (b == Backend::Virtual || !cases()[i].virtualOnly) out.push_back({b, i});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Backends, WaveOutContract, testing::ValuesIn(params()),
                         [](const testing::TestParamInfo<Param>& info) {
                           // Test names read backend_case, for example Virtual_BadFormats.
                           return std::string(kBackendNames[int(info.param.backend)]) + "_" +
                                  cases()[info.param.index].name;
                         });

}  // namespace
