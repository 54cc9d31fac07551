// Loops a region for ten minutes of virtual time on the virtual device, pumping as the
// event loop would, and reports the gaps (must be 0), the refills and the main-thread
// time per refill; also times Reload at the largest ring. With --device (by hand, not in
// CI: bench/loop_player_soak.sh) it loops a one-second marked tone on the RtAudio device
// for ten minutes (--minutes N) while the main thread stalls and nproc busy loops load
// the machine, records the default sink's monitor with parec, and reports the starved
// frames, the gaps heard in the recording, the start/stop latency, the load average and
// which threads run under a real-time policy.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopRecording.h"
#include "playback/WaveAudiotest.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::waveout::VirtualAudio;

void fillSample(platform::MemoryStream& stream, int64_t bytes) {
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  for (int64_t i = 0; i < bytes; ++i) data[size_t(i)] = uint8_t(i * 31 + (i >> 9));
  stream.assign(std::move(data));
}

struct Soak {
  uint8_t channels;
  uint32_t rate;
  uint8_t seconds;
  uint8_t buffers;
  double regionSeconds;
};

void loopOnVirtualDevice(benchmark::State& state, const Soak& soak) {
  VirtualAudio& audio = VirtualAudio::manual();
  const int64_t frameBytes = soak.channels * 2;
  const int64_t region = int64_t(soak.regionSeconds * soak.rate) * frameBytes;
  platform::MemoryStream stream;
  fillSample(stream, region + 4096);

  for (auto _ : state) {
    audio.clear();
    audio.setRecordBytes(false);
    playback::twabeAudio player;
    player.Stream = &stream;
    player.Channels = soak.channels;
    player.Rate = soak.rate;
    player.BufferSeconds = soak.seconds;
    player.BufferCount = soak.buffers;
    player.Open();
    player.PlayRange(0, region, true);
    const size_t firstWrites = audio.writes().size();

    const uint64_t step = soak.rate / 100;
    const uint64_t end = uint64_t(soak.rate) * 600;
    double total = 0, worst = 0;
    size_t refills = 0;
    while (audio.now() < end) {
      audio.advance(step);
      const size_t before = audio.writes().size();
      const auto t0 = Clock::now();
      VirtualAudio::pump();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      const size_t made = audio.writes().size() - before;
      if (made == 0) continue;
      refills += made;
      total += us;
      worst = std::max(worst, us / double(made));
    }
    state.counters["starved_frames"] = double(audio.starvedFrames());
    state.counters["refills"] = double(refills);
    state.counters["refill_mean_us"] = refills ? total / double(refills) : 0;
    state.counters["refill_max_us"] = worst;
    state.counters["first_writes"] = double(firstWrites);
    player.Stop();
    player.Close();
  }
}

void BM_RingLoop1sMonoDefaults(benchmark::State& state) {
  loopOnVirtualDevice(state, {1, 44100, 4, 6, 1.0});
}
void BM_StreamedLoop30sStereo(benchmark::State& state) {
  loopOnVirtualDevice(state, {2, 44100, 4, 6, 30.0});
}
void BM_RingLoop96kStereo10sx8(benchmark::State& state) {
  loopOnVirtualDevice(state, {2, 96000, 10, 8, 1.0});
}

// Reload of the largest ring: eight blocks of 3,840,000 bytes.
void BM_ReloadLargestRing(benchmark::State& state) {
  VirtualAudio& audio = VirtualAudio::manual();
  audio.clear();
  audio.setRecordBytes(false);
  platform::MemoryStream stream;
  fillSample(stream, 96000 * 4 + 4096);
  playback::twabeAudio player;
  player.Stream = &stream;
  player.Channels = 2;
  player.Rate = 96000;
  player.BufferSeconds = 10;
  player.BufferCount = 8;
  player.Open();
  player.PlayRange(0, 96000 * 4, true);
  for (auto _ : state) {
    player.Reload();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 8 * 3840000);
  player.Stop();
  player.Close();
}

BENCHMARK(BM_RingLoop1sMonoDefaults)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedLoop30sStereo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingLoop96kStereo10sx8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadLargestRing)->Unit(benchmark::kMillisecond);

// ---- --device: the real output -----------------------------------------------------------

void serveFor(std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  while (Clock::now() < until) {
    platform::mainloop::runPending();
    platform::mainloop::waitForPosted(std::chrono::milliseconds(5));
  }
}

// nproc processes that spin until the soak ends, so the machine is loaded whatever else
// runs on it. Each has a session of its own, as another program's load would: spinning
// threads of this process would share its scheduling group (autogroup) with the audio
// thread. They die with the soak, should it die first.
class BusyLoops {
 public:
  BusyLoops() {
    const long n = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const pid_t parent = getpid();
    for (long i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        while (getppid() == parent) {
          for (int spin = 0; spin < 1000000; ++spin) asm volatile("");
        }
        _exit(0);
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  size_t count() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// parec of the default sink's monitor (the null sink of the private server), mono 16-bit
// at the loop's rate, into a file.
class MonitorRecording {
 public:
  explicit MonitorRecording(uint32_t rate) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/loop_player_soak-XXXXXX";
    const int fd = mkstemp(path_.data());
    if (fd < 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    const std::string rateArg = "--rate=" + std::to_string(rate);
    const char* args[] = {"parec", "--raw", "--format=s16le", "--channels=1", rateArg.c_str(),
                          "--device=@DEFAULT_MONITOR@", nullptr};
    if (posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(args), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
  }
  ~MonitorRecording() {
    end();
    std::remove(path_.c_str());
  }
  bool running() const { return pid_ > 0; }

  // Ends the recording and returns its samples.
  std::vector<int16_t> stop() {
    end();
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

 private:
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string path_;
  pid_t pid_ = -1;
};

playback::LoopRecordingGaps reportRecording(const std::vector<int16_t>& recorded,
                                            int64_t loopFrames, uint32_t rate) {
  const playback::LoopRecordingGaps g =
      playback::findLoopGaps(recorded.data(), recorded.size(), loopFrames);
  std::printf("recorded %.1f s, %lld loop starts\n", double(recorded.size()) / rate,
              static_cast<long long>(g.loopStarts));
  std::printf("silent gaps in the recording: %lld (%.3f s in all, longest %.3f s)\n",
              static_cast<long long>(g.silentGaps), double(g.silentFrames) / rate,
              double(g.longestSilence) / rate);
  std::printf("loop starts not one loop after the one before: %lld\n",
              static_cast<long long>(g.misplacedStarts));
  return g;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The threads of this process that run under a real-time policy: the audio thread is
// one of them only if the system granted it.
void reportRealTimeThreads() {
  int found = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t tid = pid_t(std::stol(task.path().filename().string()));
    const int policy = sched_getscheduler(tid);
    sched_param param{};
    if ((policy != SCHED_FIFO && policy != SCHED_RR) || sched_getparam(tid, &param) != 0) continue;
    std::printf("real-time thread %d: %s priority %d\n", int(tid),
                policy == SCHED_FIFO ? "SCHED_FIFO" : "SCHED_RR", param.sched_priority);
    ++found;
  }
  if (found == 0) std::printf("real-time threads: none\n");
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = size_t(std::ceil(p / 100 * double(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

int soakOnDevice(int minutes) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, into a log too
  constexpr uint32_t kRate = 44100;
  constexpr int64_t kLoopBytes = kRate * 2;  // one second, mono
  platform::MemoryStream stream;
  const std::vector<int16_t> loop = playback::markedLoop(kLoopBytes / 2);
  std::vector<uint8_t> bytes(static_cast<size_t>(kLoopBytes));
  std::memcpy(bytes.data(), loop.data(), bytes.size());
  stream.assign(std::move(bytes));

  playback::twabeAudio player;
  player.Stream = &stream;
  player.Channels = 1;
  player.Rate = kRate;
  player.setDeviceID(-1);
  if (player.Open() != 0) {
    std::fprintf(stderr, "no audio output device\n");
    return 1;
  }
  std::printf("device: %s\n", player.ProductName().c_str());
  std::printf("load average before: %s\n", loadAverage().c_str());
  BusyLoops load;
  std::printf("busy loops: %zu\n", load.count());
  MonitorRecording recording(kRate);
  if (!recording.running()) {
    std::fprintf(stderr, "parec did not start\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the recording is under way

  const auto begin = Clock::now();
  player.PlayRange(0, kLoopBytes, true);
  serveFor(std::chrono::milliseconds(500));
  reportRealTimeThreads();
  const auto end = begin + std::chrono::minutes(minutes);
  while (Clock::now() < end) {
    serveFor(std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the main thread stalls
  }
  // A loop that stopped being refilled ends in silence, which is no gap: the played
  // time shows it.
  const double played = double(player.GetPosition()) / kLoopBytes;
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  const uint64_t starved = player.WaveOut->starvedFrames();
  std::printf("load average at the end: %s\n", loadAverage().c_str());
  player.Stop();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the recording catches up
  const std::vector<int16_t> recorded = recording.stop();
  std::printf("played %.1f s of %.1f s\n", played, elapsed);
  std::printf("starved frames over %d minutes: %llu\n", minutes,
              static_cast<unsigned long long>(starved));
  const playback::LoopRecordingGaps g = reportRecording(recorded, kLoopBytes / 2, kRate);

  std::vector<double> starts;
  double stopSum = 0, stopMax = 0;
  for (int cycle = 0; cycle < 100; ++cycle) {
    const auto t0 = Clock::now();
    player.PlayRange(0, kLoopBytes, true);
    while (player.GetPosition() == 0)
      platform::mainloop::waitForPosted(std::chrono::milliseconds(1));
    const double start = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    serveFor(std::chrono::milliseconds(200));
    const auto t1 = Clock::now();
    player.Stop();  // resets the device: output stops before it returns
    const double stop = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    starts.push_back(start);
    stopSum += stop;
    stopMax = std::max(stopMax, stop);
    serveFor(std::chrono::milliseconds(50));
  }
  double startSum = 0;
  for (double start : starts) startSum += start;
  std::printf("start latency ms: mean %.2f p50 %.2f p99 %.2f max %.2f\n",
              startSum / double(starts.size()), percentile(starts, 50), percentile(starts, 99),
              percentile(starts, 100));
  std::printf("stop latency ms: mean %.2f max %.2f\n", stopSum / 100, stopMax);
  player.Close();
  return starved == 0 && g.loopStarts > 1 && g.silentGaps == 0 && g.misplacedStarts == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // This thread serves the notices; there is no event loop to wake.
  platform::mainloop::install([] {});
  bool device = false;
  int minutes = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) device = true;
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) minutes = std::atoi(argv[++i]);
  }
  if (device) return soakOnDevice(minutes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
