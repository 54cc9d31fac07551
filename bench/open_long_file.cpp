// Opening a 10-minute stereo 44.1 kHz WAV file (105,840,000 bytes of drum hits) in the
// main window, offscreen: from LoadFile until the waveform with its points is painted.
// Each phase is a counter in milliseconds per open:
//   check     LoadFile until the format check has parsed the file;
//   read      until the title shows the file (the load thread's steps, the read among them);
//   analysis  until the hit finder's end handler enables the window again;
//   render    until the waveform box has painted the new picture.
// pread_ms is the reference, timed in the same iterations: one plain pread of the whole
// file into a fresh buffer. check_read_ratio is (check + read) / pread_ms; cpu_ratio the
// same in the main thread's CPU time, which a loaded machine disturbs less. The file lives
// in a folder of its own under $TMPDIR, removed at exit with the window's settings.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadFile.h"
#include "analysis/WavParser.h"
#include "analysis/WaveWriter.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "DrumLoop.h"
#include "support/PlayerStandIn.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kFrames = int64_t(bench_support::kLoopRate) * 60 * 10;
constexpr int64_t kDataBytes = kFrames * 4;
// No open can take this long; a load that never ends fails the run instead of hanging it.
constexpr int kDeadlineMs = 300000;

// The scratch folder: the file, the window's settings and its temporary files.
fs::path scratch;
std::string filePath;

bool makeScratch() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/blopen-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  scratch = pattern;
  // The window's plug-in scan reads an empty folder; presets and caches stay here.
  for (const auto& [variable, name] : {std::pair{"BRACKENLOOP_CONFIG_DIR", "config"},
                                       {"TMPDIR", "tmp"}, {"LADSPA_PATH", "ladspa"},
                                       {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}}) {
    fs::create_directories(scratch / name);
    setenv(variable, (scratch / name).c_str(), 1);
  }
  setenv("BRACKENLOOP_AUDIO", "virtual", 1);
  return true;
}

// A hit every 250 ms, written by the program's own writer.
bool writeLongFile() {
  filePath = (scratch / "long.wav").string();
  doc::SampleStream.setSize(kDataBytes + 64);
  bench_support::makeDrumLoop(doc::SampleStream.data(), kFrames, 120, 2);
  const bool written =
      analysis::WriteWaveFile(filePath, 0, kDataBytes, 3, analysis::WaveFormat{44100, 16, 2}, 0);
  doc::SampleStream.clear();
  return written;
}

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A moment on the main thread: the wall clock, and the CPU time the main thread has used
// (its page faults and copies included), which the machine's other load stretches less.
struct Moment {
  Clock::time_point wall = Clock::now();
  double cpuMs = threadCpuMs();
};

struct Span {
  double wallMs = 0, cpuMs = 0;
};

Span between(const Moment& start, const Moment& end) {
  return {std::chrono::duration<double, std::milli>(end.wall - start.wall).count(),
          end.cpuMs - start.cpuMs};
}

// The reference: the whole file by pread into a buffer never touched before.
std::optional<Span> plainRead(int64_t fileBytes) {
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
      if (!checked) checked.emplace();
    });
    QObject::connect(&window, &QWidget::windowTitleChanged, this, [this](const QString& title) {
      if (checked && !titled && title.startsWith("long.wav")) titled.emplace();
    });
    window.installEventFilter(this);
    // Overlays are drawn after the picture: this is the end of a paint.
    window.waveBox()->addOverlay([this](QPainter&) {
      if (!analysed || painted) return;
      painted.emplace();
      if (loop_) loop_->quit();
    });
  }

  // One open through the window; false when it did not reach the painted waveform.
  bool open() {
    checked = titled = analysed = painted = std::nullopt;
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
    start = Moment();
    const bool started = analysis::LoadFile(filePath);
    if (started && !painted) loop.exec();
    loop_ = nullptr;
    return started && checked && titled && analysed && painted && doc::FileLoaded &&
           doc::SampleSize == kDataBytes;
  }

  Moment start;
  std::optional<Moment> checked, titled, analysed, painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window is disabled from LoadFile on; the analysis's end handler enables it.
    if (watched == window_ && event->type() == QEvent::EnabledChange && titled && !analysed &&
        window_->isEnabled())
      analysed.emplace();
    return false;
  }

 private:
  TMainForm* window_ = nullptr;
  QEventLoop* loop_ = nullptr;
  analysis::WaveCheckObservation checks_;
};

struct OpenTotals {
  double check = 0, read = 0, analysis = 0, render = 0, pread = 0;
  double checkReadCpu = 0, preadCpu = 0;
};

// The previous document goes before the clock starts, so each open starts from none.
void closeDocument() {
  analysis::CloseFile();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void OpenLongFile(benchmark::State& state) {
  const int64_t fileBytes = int64_t(fs::file_size(filePath));
  OpenWatch watch;
  auto window = std::make_unique<TMainForm>(testing_support::makePlayerStandIn());
  window->setCommandLine({"brackenloop"});
  window->FormShow();
  window->show();
  window->resize(1200, 700);
  QApplication::processEvents();
  watch.attach(*window);

  OpenTotals total;
  for (auto _ : state) {
    closeDocument();
    const std::optional<Span> pread = plainRead(fileBytes);
    if (!pread) {
      state.SkipWithError("the plain read failed");
      break;
    }
    if (!watch.open()) {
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
  }
  closeDocument();
  window.reset();
}
BENCHMARK(OpenLongFile)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!makeScratch()) {
    std::perror("mkdtemp");
    return 1;
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    platform::installQtMainLoop();
    if (!writeLongFile()) {
      std::fprintf(stderr, "could not write %s\n", filePath.c_str());
      result = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      if (benchmark::ReportUnrecognizedArguments(argc, argv)) result = 1;
      if (result == 0) benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    platform::Thread::shutdownAll();
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return result;
}
