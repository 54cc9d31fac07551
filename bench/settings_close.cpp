// The close's writes of every Config value to a settings store in a folder of the
// process's own under $TMPDIR (point TMPDIR at a disk to see what syncing costs): as the
// program writes them, held in a batch and written once, and one durable write per value
// for comparison. Each case counts the syncs and renames that reach the system per close
// of the one file they write.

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

}  // namespace

BENCHMARK_MAIN();
