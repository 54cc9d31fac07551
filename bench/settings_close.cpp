// The close's writes of every Config value to a settings store in a folder of the
// process's own under $TMPDIR (point TMPDIR at a disk to see what syncing costs): as the
// program writes them, held in a batch and written once, and one durable write per value
// for comparison. Each case counts the syncs and renames that reach the system per close
// of the one file they write. Beside them the start's reading of a large hand-edited or
// damaged store: many keys of a few values, or one key of many values.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/Document.h"
#include "editor/ConfigRegistryKey.h"
#include "editor/ConfigValues.h"
#include "editor/Settings.h"
#include "platform/Registry.h"

namespace {

std::atomic<long> syncs{0};
std::atomic<long> renames{0};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Counted on their way to the C library.
extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  ++syncs;
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  ++syncs;
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  ++renames;
  return real(from, to);
}

namespace {

// A store of its own for the process, filled the way a first start fills it.
class Store {
 public:
  Store() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/bl-settings-XXXXXX";
    if (::mkdtemp(pattern.data())) folder_ = pattern;
    const std::unique_ptr<editor::ConfigKey> key = editor::openConfigKey(registry());
    editor::readConfig(key.get(), context());
  }
  ~Store() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool ready() const { return !folder_.empty(); }
  platform::Registry registry() const { return platform::Registry(folder_); }
  static editor::ConfigContext context() { return {true, {}}; }

 private:
  std::filesystem::path folder_;
};

// Runs `close` on the store once per iteration, each close with a change to write.
template <class Close>
void runCloses(benchmark::State& state, Close close) {
  const Store store;
  if (!store.ready()) return state.SkipWithError("no store folder");
  const long syncsBefore = syncs;
  const long renamesBefore = renames;
  int32_t width = 640;
  for (auto _ : state) {
    editor::settings.WindowWidth = width ^= 1;
    close(store.registry());
  }
  const double closes = double(state.iterations());
  state.counters["fsyncs_per_hive"] = double(syncs - syncsBefore) / closes;
  state.counters["renames_per_hive"] = double(renames - renamesBefore) / closes;
}

void BM_CloseInOneWrite(benchmark::State& state) {
  runCloses(state, [](const platform::Registry& registry) {
    platform::RegistryBatch batch{registry};
    editor::writeConfigAtClose(batch, Store::context());
  });
}
BENCHMARK(BM_CloseInOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloseValueByValue(benchmark::State& state) {
  runCloses(state, [](const platform::Registry& registry) {
    const std::unique_ptr<editor::ConfigKey> key = editor::openConfigKey(registry);
    editor::writeConfig(key.get(), Store::context());
  });
}
BENCHMARK(BM_CloseValueByValue)->Unit(benchmark::kMillisecond)->UseRealTime();

// A store of `keys` keys of `values` values each below the program's own, about 240
// bytes a key as a hand-edited file holds them, the Config key first; `run` makes each
// file's text new, so no parse of an earlier one is taken.
std::string largeStoreText(int64_t keys, int64_t values, int64_t run) {
  std::string text = "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config]\nRun=";
  text += std::to_string(run);
  text += "\n";
  for (int64_t k = 0; k < keys; ++k) {
    text += "\n[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Presets\\Preset ";
    text += std::to_string(k);
    text += "]\n";
    for (int64_t v = 0; v < values; ++v) {
      text += "Value ";
      text += std::to_string(v);
      text += "=C:\\Program Files\\Plug-ins\\Preset ";
      text += std::to_string(k);
      text += "\n";
    }
  }
  return text;
}

// The start's reads of the Config key from such a store, its parse included.
void BM_StartReadOfALargeStore(benchmark::State& state) {
  const Store store;
  if (!store.ready()) return state.SkipWithError("no store folder");
  const platform::Registry registry = store.registry();
  const std::filesystem::path file = registry.fileOf(platform::RegistryRoot::LocalMachine);
  int64_t run = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = largeStoreText(state.range(0), state.range(1), ++run);
    bytes = text.size();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor::readConfigAtStart(registry, Store::context()));
  }
  state.counters["store_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_StartReadOfALargeStore)
    ->ArgNames({"keys", "values"})
    ->Args({5000, 4})
    ->Args({40000, 4})
    ->Args({1, 40000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
