// The plug-in host library from beside the program: Deliver's throughput in frames per
// second through the inverter and the amplifier, mono and dual mono (stereo through two
// instances), the sample conversion alone, and a scan of /usr/lib/ladspa.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Conversion.h"
#include "platform/Library.h"
#include "processing/DXBridgeApi.h"

namespace {

namespace fs = std::filesystem;

// The library is loaded when the struct is built. get returns nullptr whenever that load produced
// no library.
struct Bridge {
  std::optional<platform::Library> library = platform::Library::load("DXBridge.dll");
  template <class F>
  F* get(const char* name) const {
    return library ? library->function<F>(name) : nullptr;
  }
};

// This function-local static is loaded on first use and then shared by every case, so the
// library's state carries from one case into the next.
const Bridge& bridge() {
  static const Bridge loaded;
  return loaded;
}

// This is the callback given to SetCallback for the processed data. It only keeps the pointer and
// the size observable, then returns 0.
int16_t discard(const void* data, int32_t bytes) {
  benchmark::DoNotOptimize(data);
  benchmark::DoNotOptimize(bytes);
  return 0;
}

// Scans a folder holding a link to the one plug-in, sets it up for the channels.
bool setUp(const char* file, const char16_t* name, int channels, benchmark::State& state) {
  const Bridge& b = bridge();
  const auto init = b.get<decltype(InitPlugins)>("InitPlugins");
  if (!init || !fs::exists(fs::path("/usr/lib/ladspa") / file)) {
    state.SkipWithError("libDXBridge.so or the LADSPA plug-in is missing");
    return false;
  }
  // The folder is named by the process id and holds only a symlink to the one plug-in, so the scan
  // sees just that plug-in. The folder exists only for the InitPlugins call.
  const fs::path folder = fs::temp_directory_path() / ("bldxbench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::create_symlink(fs::path("/usr/lib/ladspa") / file, folder / file);
  setenv("LADSPA_PATH", folder.c_str(), 1);
  init(0);
  fs::remove_all(folder);
  const auto count = b.get<decltype(GetNumPlugs)>("GetNumPlugs");
  const auto nameOf = b.get<decltype(GetNextPlugInName)>("GetNextPlugInName");
  // The loop keeps the last index whose name matches and leaves -1 when no plug-in carries the
  // name.
  int index = -1;
  for (int i = 0; i < count(); ++i)
    if (std::u16string(nameOf(int16_t(i))) == name) index = i;
  b.get<decltype(SetCallback)>("SetCallback")(discard);
  b.get<decltype(SetSampleParams)>("SetSampleParams")(16, 44100, channels);
  // The order is callback, sample parameters, SetupFilter, Connect, then StartGraph. Setup counts
  // as failed unless SetupFilter returns 0 and Connect returns a value that is not negative.
  if (b.get<decltype(SetupFilter)>("SetupFilter")(int16_t(index), nullptr) != 0 ||
      b.get<decltype(Connect)>("Connect")() < 0) {
    state.SkipWithError("the plug-in could not be set up");
    return false;
  }
  b.get<decltype(StartGraph)>("StartGraph")();
  return true;
}

void DeliverBlocks(benchmark::State& state, const char* file, const char16_t* name) {
  const int channels = int(state.range(0));
  if (!setUp(file, name, channels, state)) return;
  const Bridge& b = bridge();
  const auto deliver = b.get<decltype(Deliver)>("Deliver");
  const int32_t bytes = b.get<decltype(GetBufferSize)>("GetBufferSize")();
  auto* buffer = static_cast<int16_t*>(b.get<decltype(GetDevBuf)>("GetDevBuf")());
  // The buffer is filled with a wrapping ramp. For example, i = 1000 gives 37,000, which becomes
  // -28,536 as int16_t.
  for (int32_t i = 0; i < bytes / 2; ++i) buffer[i] = int16_t(i * 37);
  for (auto _ : state) benchmark::DoNotOptimize(deliver(int16_t(bytes)));
  // GetBufferSize is in bytes at two bytes per sample. For example, 8192 bytes in stereo gives
  // 2048 frames, and the counter reports those frames times iterations over elapsed time.
  const int64_t frames = bytes / (2 * channels);
  state.counters["frames/s"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
  b.get<decltype(KillFilter)>("KillFilter")(0);
}

void DeliverInverter(benchmark::State& state) { DeliverBlocks(state, "inv_1429.so", u"Inverter"); }
void DeliverAmplifier(benchmark::State& state) {
  DeliverBlocks(state, "amp_1181.so", u"Simple amplifier");
}
BENCHMARK(DeliverInverter)->Arg(1)->Arg(2)->ArgName("channels");
BENCHMARK(DeliverAmplifier)->Arg(1)->Arg(2)->ArgName("channels");

// In and out of the plug-ins' floats, a block of 2048 frames, mono and stereo.
void ConversionAlone(benchmark::State& state) {
  constexpr size_t kFrames = 2048;
  const int channels = int(state.range(0));
  std::vector<int16_t> in(kFrames * size_t(channels)), out(in.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] = int16_t(i * 37);
  std::vector<float> left(kFrames), right(kFrames);
  float* planes[] = {left.data(), right.data()};
  for (auto _ : state) {
    // Each iteration makes a round trip from interleaved 16-bit samples into the float planes and
    // back, with no plug-in involved.
    dxbridge::deinterleave(in.data(), kFrames, channels, planes);
    dxbridge::interleave(planes, kFrames, channels, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ConversionAlone)->Arg(1)->Arg(2)->ArgName("channels");

// The scan of Debian's folder, with the libraries loaded already after the first.
void ScanSystemPlugins(benchmark::State& state) {
  const auto init = bridge().get<decltype(InitPlugins)>("InitPlugins");
  if (!init) {
    state.SkipWithError("libDXBridge.so is missing");
    return;
  }
  // Every iteration rescans the whole folder. The plug-in count is read once, after the last scan.
  setenv("LADSPA_PATH", "/usr/lib/ladspa", 1);
  for (auto _ : state) benchmark::DoNotOptimize(init(0));
  state.counters["plug-ins"] = double(bridge().get<decltype(GetNumPlugs)>("GetNumPlugs")());
}
BENCHMARK(ScanSystemPlugins)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The scan's guard files go to a folder of the benchmark's own.
  const fs::path cache = fs::temp_directory_path() / ("bldxcache-" + std::to_string(getpid()));
  // XDG_CACHE_HOME is set to a folder named by the process id before any case runs, and that
  // folder is removed after all of them.
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(cache);
  return 0;
}
