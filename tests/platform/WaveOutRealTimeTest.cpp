// The RtAudio device's audio thread: real-time at a modest priority within the system's
// limit where the system allows it, and where it refuses, an open that still plays and
// says nothing about it. The device cases need a sound server (./test.sh starts one with
// a null sink) and skip without one.

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutRtAudio.h"
#include "platform/WaveOutRtOptions.h"
#include "support/ServeMainLoop.h"

namespace {

namespace wo = platform::waveout;

struct Scheduling {
  int policy = SCHED_OTHER;
  int priority = 0;
};

// This process's threads under SCHED_RR or SCHED_FIFO, with their priorities.
std::vector<Scheduling> realTimeThreads() {
  std::vector<Scheduling> found;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t tid = pid_t(std::stol(task.path().filename().string()));
    const int policy = sched_getscheduler(tid);
    sched_param param{};
    if (policy != SCHED_RR && policy != SCHED_FIFO) continue;
    if (sched_getparam(tid, &param) == 0) found.push_back({policy, param.sched_priority});
  }
  return found;
}

// Whether this thread may start a thread under SCHED_RR at `priority`, as RtAudio does.
bool mayStartRealTimeThread(int priority) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setschedpolicy(&attr, SCHED_RR);
  pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
  sched_param param{};
  param.sched_priority = priority;
  pthread_attr_setschedparam(&attr, &param);
  pthread_t thread;
  const int result = pthread_create(&thread, &attr, [](void*) -> void* { return nullptr; }, nullptr);
  pthread_attr_destroy(&attr);
  if (result != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

// No real-time for this thread and those it starts: no limit, and no CAP_SYS_NICE to
// pass it (capabilities are per thread; RtAudio's thread is started from this one).
void refuseRealTime() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  const uint32_t bit = 1u << (CAP_SYS_NICE % 32);
  data[CAP_SYS_NICE / 32].effective &= ~bit;
  data[CAP_SYS_NICE / 32].permitted &= ~bit;
  data[CAP_SYS_NICE / 32].inheritable &= ~bit;
  syscall(SYS_capset, &header, data);
}

bool soundServerAnswers() {
  return std::getenv("PULSE_SERVER") && wo::rtAudioBackend().deviceCount() > 0;
}

class DoneCount final : public wo::DoneSink {
 public:
  void waveDone(wo::Header*) override { ++done; }
  int done = 0;
};

struct Played {
  std::vector<Scheduling> realTime;  // while the device was open
  std::string said;                  // on stderr, from the open to the close
};

// Opens the default device, plays 50 ms of a tone to its done notice and closes it.
Played playOneBlock() {
  Played played;
  platform::mainloop::install(nullptr);
  testing::internal::CaptureStderr();
  {
    auto sink = std::make_shared<DoneCount>();
    std::unique_ptr<wo::Device> device;
    EXPECT_EQ(wo::rtAudioBackend().open(-1, wo::Format{2, 44100, 16}, sink, device),
              wo::kNoError);
    std::vector<uint8_t> tone(4 * 44100 / 20);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = uint8_t(i % 64);
    wo::Header header;
    header.data = tone.data();
    header.length = uint32_t(tone.size());
    if (device) {
      EXPECT_EQ(device->prepare(header), wo::kNoError);
      EXPECT_EQ(device->write(header), wo::kNoError);
      EXPECT_TRUE(testing_support::serveMainLoop([&] { return sink->done == 1; },
                                                 std::chrono::seconds(10)));
      uint64_t position = 0;
      EXPECT_EQ(device->position(position), wo::kNoError);
      EXPECT_GE(position, tone.size());
      played.realTime = realTimeThreads();
    }
  }
  played.said = testing::internal::GetCapturedStderr();
  return played;
}

TEST(WaveOutRealTime, TheStreamAsksForARealTimeThreadWithinTheSystemsLimit) {
  struct Row {
    rlim_t limit;
    int priority;
  };
  // A limit of 0 grants nothing unless the process may pass it (CAP_SYS_NICE), which
  // then needs no lowering; a limit under 10 lowers the request to it.
  const Row rows[] = {{0, 10}, {1, 1}, {5, 5}, {9, 9}, {10, 10}, {20, 10}, {95, 10},
                      {RLIM_INFINITY, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE("limit " + std::to_string(row.limit));
    const RtAudio::StreamOptions options = wo::rtStreamOptions(12, row.limit);
    EXPECT_TRUE(options.flags & RTAUDIO_SCHEDULE_REALTIME);
    EXPECT_EQ(options.priority, row.priority);
    EXPECT_EQ(options.numberOfBuffers, 12u);
    EXPECT_LT(options.priority, sched_get_priority_max(SCHED_RR) / 4);
  }
}

TEST(WaveOutRealTime, TheAudioThreadRunsRealTimeWhereTheSystemAllowsIt) {
  if (!soundServerAnswers()) GTEST_SKIP() << "no sound server answers";
  const int priority = wo::rtStreamOptions(12).priority;
  if (!mayStartRealTimeThread(priority)) GTEST_SKIP() << "this system grants no real-time";
  ASSERT_TRUE(realTimeThreads().empty());

  const Played played = playOneBlock();
  ASSERT_EQ(played.realTime.size(), 1u);
  EXPECT_EQ(played.realTime[0].policy, SCHED_RR);
  EXPECT_EQ(played.realTime[0].priority, priority);
  EXPECT_EQ(played.said, "");
}

TEST(WaveOutRealTime, AnOpenWhereRealTimeIsRefusedStillPlaysAndSaysNothing) {
  if (!soundServerAnswers()) GTEST_SKIP() << "no sound server answers";
  refuseRealTime();
  ASSERT_FALSE(mayStartRealTimeThread(wo::rtStreamOptions(12).priority));

  const Played played = playOneBlock();
  EXPECT_TRUE(played.realTime.empty());
  EXPECT_EQ(played.said, "");
}

}  // namespace
