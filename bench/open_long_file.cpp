// Opening a 10-minute stereo 44.1 kHz WAV file (105,840,000 bytes of drum hits) in the
// main window, offscreen, from LoadFile until the waveform with its points is painted
// (OpenLongAiffFile: the same sample as AIFF, whose samples the read swaps).
// Each phase is a counter in milliseconds per open:
//   check     LoadFile until the format check has parsed the file;
//   read      until the title shows the file (the load thread's steps, the read among them);
//   analysis  until the hit finder's end handler enables the window again;
//   render    until the waveform box has painted the new picture.
// pread_ms is the reference, timed in the same iterations: one plain pread of the whole
// file into a fresh buffer. check_read_ratio is (check + read) / pread_ms; cpu_ratio the
// same in the main thread's CPU time, which a loaded machine disturbs less.
// The whole process's CPU (user + system, every thread) is counted too, against outside
// programs run on the same file in the same iterations: process_check_read_cpu_ms against
// `sox <file> -t raw /dev/null` (ratio_cpu_sox), and process_hit_finding_cpu_ms (check +
// read + analysis) against `aubioonset <file>` (ratio_cpu_aubioonset). peak_MB is the most
// memory resident (VmHWM, reset before each open) with the file open and analysed,
// peak_to_file that over the file's size, start_MB what was resident before the open and
// open_added_MB the peak above it. The files live in a folder of their own under
// $TMPDIR, removed at exit with the window's settings.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadFile.h"
#include "analysis/WavParser.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "Anchors.h"
#include "DrumLoop.h"
#include "WindowRun.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kDataBytes = bench_support::kLongDataBytes;
// No open can take this long; a load that never ends fails the run instead of hanging it.
constexpr int kDeadlineMs = 300000;

std::string wavPath, aiffPath;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A moment on the main thread: the wall clock, and the CPU time the main thread has used
// (its page faults and copies included), which the machine's other load stretches less.
// The process's CPU since the open began is stamped beside it.
struct Moment {
  Clock::time_point wall = Clock::now();
  double cpuMs = threadCpuMs();
  bench_support::Spent process;
};

struct Span {
  double wallMs = 0, cpuMs = 0;
};

Span between(const Moment& start, const Moment& end) {
  return {std::chrono::duration<double, std::milli>(end.wall - start.wall).count(),
          end.cpuMs - start.cpuMs};
}

// The reference: the whole file by pread into a buffer never touched before.
std::optional<Span> plainRead(const std::string& filePath, int64_t fileBytes) {
  const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(fileBytes)]);
  const Moment start;
  int64_t done = 0;
  while (done < fileBytes) {
    const ssize_t got = ::pread(fd, buffer.get() + done, size_t(fileBytes - done), off_t(done));
    if (got <= 0) break;
    done += got;
  }
  const Moment end;
  benchmark::DoNotOptimize(buffer.get());
  ::close(fd);
  if (done != fileBytes) return std::nullopt;
  return between(start, end);
}

// The moments of one open, stamped as the window reaches them. Hooked into the window
// once and left there: it must outlive the window.
class OpenWatch : public QObject {
 public:
  void attach(TMainForm& window) {
    window_ = &window;
    checks_ = analysis::addWaveCheckObserver([this](const analysis::WaveCheckReport&) {
      if (!checked) checked = now();
    });
    QObject::connect(&window, &QWidget::windowTitleChanged, this, [this](const QString& title) {
      if (checked && !titled && title.startsWith(fileName_)) titled = now();
    });
    window.installEventFilter(this);
    // Overlays are drawn after the picture: this is the end of a paint.
    window.waveBox()->addOverlay([this](QPainter&) {
      if (!analysed || painted) return;
      painted = now();
      if (loop_) loop_->quit();
    });
  }

  // One open through the window; false when it did not reach the painted waveform.
  bool open(const std::string& filePath) {
    fileName_ = QString::fromStdString(fs::path(filePath).filename().string());
    checked = titled = analysed = painted = std::nullopt;
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
    processClock = bench_support::ProcessClock();
    start = now();
    const bool started = analysis::LoadFile(filePath);
    if (started && !painted) loop.exec();
    loop_ = nullptr;
    return started && checked && titled && analysed && painted && doc::FileLoaded &&
           doc::SampleSize == kDataBytes;
  }

  Moment now() const {
    Moment moment;
    moment.process = processClock.elapsed();
    return moment;
  }

  bench_support::ProcessClock processClock;
  Moment start;
  std::optional<Moment> checked, titled, analysed, painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window is disabled from LoadFile on; the analysis's end handler enables it.
    if (watched == window_ && event->type() == QEvent::EnabledChange && titled && !analysed &&
        window_->isEnabled())
      analysed = now();
    return false;
  }

 private:
  TMainForm* window_ = nullptr;
  QEventLoop* loop_ = nullptr;
  QString fileName_;
  analysis::WaveCheckObservation checks_;
};

struct OpenTotals {
  double check = 0, read = 0, analysis = 0, render = 0, pread = 0;
  double checkReadCpu = 0, preadCpu = 0;
  bench_support::Spent checkRead, hitFinding, sox, aubio;
  double peakBytes = 0, startBytes = 0, addedBytes = 0;
};

// A field in kB of /proc/self/status, in bytes. VmHWM is the most memory resident since
// resetPeak(): the address space's own high-water mark, which (unlike getrusage's) a
// finished thread does not keep.
double statusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024.0;
  }
  return 0;
}

// An outside program on the file, once per iteration; after its first failure it is left
// out, with why on stderr.
class Anchor {
 public:
  Anchor(std::string name, std::vector<std::string> argv)
      : name_(std::move(name)), argv_(std::move(argv)) {}
  void run() {
    if (!available_) return;
    std::string whyNot;
    const std::optional<bench_support::Spent> spent = bench_support::runAnchor(argv_, &whyNot);
    if (!spent) {
      available_ = false;
      std::fprintf(stderr, "%s left out: %s\n", name_.c_str(), whyNot.c_str());
      return;
    }
    total_ += *spent;
  }
  void report(benchmark::State& state, bench_support::Spent ours) const {
    if (available_) bench_support::reportAnchor(state, name_, ours, total_);
  }

 private:
  std::string name_;
  std::vector<std::string> argv_;
  bool available_ = true;
  bench_support::Spent total_;
};

// The previous document goes before the clock starts, so each open starts from none.
void closeDocument() {
  analysis::CloseFile();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void openLongFile(benchmark::State& state, const std::string& filePath) {
  const int64_t fileBytes = int64_t(fs::file_size(filePath));
  OpenWatch watch;
  std::unique_ptr<TMainForm> window = bench_support::startWindow();
  watch.attach(*window);

  OpenTotals total;
  Anchor sox("sox", {"sox", filePath, "-t", "raw", "/dev/null"});
  Anchor aubio("aubioonset", {"aubioonset", filePath});
  for (auto _ : state) {
    closeDocument();
    sox.run();
    aubio.run();
    const std::optional<Span> pread = plainRead(filePath, fileBytes);
    if (!pread) {
      state.SkipWithError("the plain read failed");
      break;
    }
    bench_support::resetPeak();
    const double startBytes = statusBytes("VmRSS");
    if (!watch.open(filePath)) {
      state.SkipWithError("the open did not end with a painted waveform");
      break;
    }
    total.pread += pread->wallMs;
    total.preadCpu += pread->cpuMs;
    total.check += between(watch.start, *watch.checked).wallMs;
    total.read += between(*watch.checked, *watch.titled).wallMs;
    total.checkReadCpu += between(watch.start, *watch.titled).cpuMs;
    total.analysis += between(*watch.titled, *watch.analysed).wallMs;
    total.render += between(*watch.analysed, *watch.painted).wallMs;
    total.checkRead += watch.titled->process;
    total.hitFinding += watch.analysed->process;
    const double peakBytes = statusBytes("VmHWM");
    total.peakBytes = std::max(total.peakBytes, peakBytes);
    total.startBytes = std::max(total.startBytes, startBytes);
    total.addedBytes = std::max(total.addedBytes, peakBytes - startBytes);
    state.SetIterationTime(between(watch.start, *watch.painted).wallMs / 1000.0);
  }
  const double runs = double(state.iterations());
  if (runs > 0 && total.pread > 0 && total.preadCpu > 0) {
    state.counters["check_ms"] = total.check / runs;
    state.counters["read_ms"] = total.read / runs;
    state.counters["analysis_ms"] = total.analysis / runs;
    state.counters["render_ms"] = total.render / runs;
    state.counters["pread_ms"] = total.pread / runs;
    state.counters["check_read_ratio"] = (total.check + total.read) / total.pread;
    // The same on the main thread's CPU time: check, read and the load's own steps.
    state.counters["check_read_cpu_ms"] = total.checkReadCpu / runs;
    state.counters["pread_cpu_ms"] = total.preadCpu / runs;
    state.counters["cpu_ratio"] = total.checkReadCpu / total.preadCpu;
    state.counters["points"] = double(doc::FoundCount);
    // Every thread of the process: check + read against sox, the whole hit finding against aubioonset.
    state.counters["process_check_read_cpu_ms"] = total.checkRead.cpuMs / runs;
    state.counters["process_hit_finding_cpu_ms"] = total.hitFinding.cpuMs / runs;
    sox.report(state, total.checkRead);
    aubio.report(state, total.hitFinding);
    state.counters["peak_MB"] = total.peakBytes / 1e6;
    state.counters["peak_to_file"] = total.peakBytes / double(fileBytes);
    // What the process holds without a document (the libraries, the window), and so what
    // the open itself adds.
    state.counters["start_MB"] = total.startBytes / 1e6;
    state.counters["open_added_MB"] = total.addedBytes / 1e6;
  }
  closeDocument();
  window.reset();
}
void OpenLongFile(benchmark::State& state) { openLongFile(state, wavPath); }
BENCHMARK(OpenLongFile)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same sample as AIFF, whose big-endian samples the read swaps.
void OpenLongAiffFile(benchmark::State& state) { openLongFile(state, aiffPath); }
BENCHMARK(OpenLongAiffFile)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// A hit every 250 ms, written by the program's own writer as WAV and as AIFF.
int main(int argc, char** argv) {
  return bench_support::runWindowBenchmarks(argc, argv, "blopen", [](const fs::path& scratch) {
    wavPath = (scratch / "long.wav").string();
    aiffPath = (scratch / "long.aiff").string();
    if (bench_support::writeLongDrumLoop({wavPath, aiffPath})) return true;
    std::fprintf(stderr, "could not write %s and %s\n", wavPath.c_str(), aiffPath.c_str());
    return false;
  });
}
