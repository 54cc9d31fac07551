// Our plug-in host library with Deliver on a worker thread, as the preview and the
// processing call it, while the main thread stops the graph or releases the plug-in: no
// callback may run once StopGraph or KillFilter has returned.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/Library.h"
#include "processing/DXBridgeApi.h"

namespace {

namespace fs = std::filesystem;

std::atomic<bool> released{false};
std::atomic<int> callbacks{0};
std::atomic<int> late{0};

int16_t slowCallback(const void*, int32_t) {
  if (released) ++late;
  ++callbacks;
  std::this_thread::sleep_for(std::chrono::microseconds(300));
  if (released) ++late;
  return 0;
}

class HostLibraryThreads : public testing::Test {
 protected:
  template <class F, class... Args>
  auto call(const char* name, Args... args) {
    return library->function<F>(name)(args...);
  }

  void SetUp() override {
    const fs::path scratch = fs::temp_directory_path() / ("blhostthreads-" + std::to_string(getpid()));
    fs::create_directories(scratch / "ladspa");
    fs::create_directories(scratch / "cache");
    fs::create_symlink(fs::path(BL_BINARY_DIR) / "ladspa" / "bl_test_many.so",
                       scratch / "ladspa" / "many.so");
    setenv("LADSPA_PATH", (scratch / "ladspa").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    folder = scratch;
    library = platform::Library::load("DXBridge.dll");
    ASSERT_TRUE(library);
    ASSERT_EQ(call<decltype(InitPlugins)>("InitPlugins", 0), 0);
    call<decltype(SetCallback)>("SetCallback", &slowCallback);
    call<decltype(SetSampleParams)>("SetSampleParams", 16, 44100, 2);
  }
  void TearDown() override {
    if (library) call<decltype(KillFilter)>("KillFilter", 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Deliveries on a worker thread until one fails; the main thread releases with
  // `release` after a few callbacks.
  void deliverWhile(const char* release) {
    ASSERT_EQ(call<decltype(SetupFilter)>("SetupFilter", int16_t(0), nullptr), 0);
    ASSERT_EQ(call<decltype(Connect)>("Connect"), 0);
    call<decltype(StartGraph)>("StartGraph");
    released = false;
    callbacks = 0;
    late = 0;
    const auto deliver = library->function<decltype(Deliver)>("Deliver");
    auto* buffer = static_cast<int16_t*>(call<decltype(GetDevBuf)>("GetDevBuf"));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 0, 8192);
    std::thread worker([&] {
      while (deliver(8192) == 0) {
      }
    });
    while (callbacks < 20) std::this_thread::yield();
    if (std::string(release) == "StopGraph")
      call<decltype(StopGraph)>("StopGraph");
    else
      call<decltype(KillFilter)>("KillFilter", 0);
    released = true;
    worker.join();
    EXPECT_EQ(late, 0);
  }

  fs::path folder;
  std::optional<platform::Library> library;
};

TEST_F(HostLibraryThreads, NoCallbackAfterStopGraphOrKillFilterReturns) {
  for (const char* release : {"StopGraph", "KillFilter", "StopGraph"}) {
    SCOPED_TRACE(release);
    deliverWhile(release);
  }
}

}  // namespace
