#pragma once
// The host library's state behind its entry points: the scanned plug-ins, the set-up
// filter, its graph and pages, the preset folder and the program's callback. Every call
// is checked and harmless twice or out of order. Deliver runs the plug-in and calls the
// callback on the caller's thread holding no lock; StopGraph, Disconnect, Connect and
// KillFilter wait for a callback under way on another thread, so none comes after them.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Filter.h"
#include "Graph.h"
#include "Pages.h"
#include "Scan.h"
#include "processing/DXBridgeApi.h"

namespace dxbridge {

class Host {
 public:
  int32_t initPlugins();
  int32_t pluginCount();
  const char16_t* pluginName(int16_t index);
  void setPath(const char* dir);
  void setCallback(DXBridgeCallback callback);
  void setSampleParams(int32_t bits, int32_t rate, int32_t channels);
  int16_t setupFilter(int16_t index, void* hostWidget);
  void killFilter();

  int32_t pageCount();
  const char16_t* tabName(int16_t page);
  int32_t sheetWidth();
  int32_t sheetHeight();
  void setOrigin(int32_t x, int32_t y);
  void showPage(int32_t page);
  void killPage(int32_t page);
  void repaint();
  const char* clsid();
  // 0 when the preset was stored.
  int32_t savePersistData(const char* name);
  int32_t loadPersistData(const char* name);

  int32_t connect();
  void startGraph();
  void stopGraph();
  void disconnect();
  void* devBuf();
  int32_t bufferSize();
  int32_t deliver(int16_t bytes);
  int32_t outChannels();
  int32_t outRate();

 private:
  using Lock = std::unique_lock<std::mutex>;
  void waitForCallbacks(Lock& lock);
  void dropGraph(Lock& lock);
  void dropFilter(Lock& lock);

  std::mutex mutex_;
  std::mutex deliverMutex_;  // one delivery at a time, callback included
  std::condition_variable idle_;
  // The threads inside a callback now. Kept here rather than in a thread_local: the
  // leak checker misreads a loaded library's dynamic thread-local block at exit.
  std::vector<std::thread::id> inCallback_;

  std::vector<PluginEntry> plugins_;
  std::vector<const char16_t*> names_;
  std::string presetFolder_;
  DXBridgeCallback callback_ = nullptr;
  SampleFormat format_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<Graph> graph_;
  std::unique_ptr<Pages> pages_;
  bool running_ = false;
};

Host& host();

}  // namespace dxbridge
