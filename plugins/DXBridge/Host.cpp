/*
 * Implements the library's entry points on one process-wide Host. Each public call takes mutex_,
 * checks its state and returns a neutral value when nothing is set up. The flow is initPlugins,
 * setSampleParams, setupFilter (the filter and optional pages), connect (the graph), startGraph,
 * then one deliver per block. disconnect, stopGraph and killFilter undo these steps. deliver holds
 * deliverMutex_ throughout but releases mutex_ around the callback. It records its thread in
 * inCallback_, so the calls that tear the graph down wait on idle_ until no callback is under way.
 */
#include "Host.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Presets.h"
#include "ScanGuard.h"

namespace dxbridge {
namespace {

// Names handed out stay valid as long as the library: every one is kept.
const char16_t* keptName(const std::u16string& name) {
  // A set keeps each distinct name once, and its nodes never move, so a returned pointer stays
  // valid after later inserts.
  static std::set<std::u16string> names;
  return names.insert(name).first->c_str();
}

}  // namespace

Host& host() {
  // A function-local static, built on the first call and shared by every entry point.
  static Host instance;
  return instance;
}

void Host::waitForCallbacks(Lock& lock) {
  const auto self = std::this_thread::get_id();
  // The callback itself stops the graph: it cannot wait for its own return.
  if (std::find(inCallback_.begin(), inCallback_.end(), self) != inCallback_.end()) return;
  // The wait releases mutex_ while blocked, so deliver can take it to remove its thread and
  // notify.
  idle_.wait(lock, [&] { return inCallback_.empty(); });
}

void Host::dropGraph(Lock& lock) {
  // running_ is cleared before waiting, so no new delivery runs the graph while this waits for a
  // callback already under way, and the graph is freed beneath none.
  running_ = false;
  waitForCallbacks(lock);
  graph_.reset();
}

void Host::dropFilter(Lock& lock) {
  dropGraph(lock);
  // The pages go before the filter because they hold a reference to it.
  pages_.reset();
  filter_.reset();
}

int32_t Host::initPlugins() {
  Lock lock(mutex_);
  ScanGuard guard(ScanGuard::defaultFolder());
  plugins_ = scanPlugins(ladspaFolders(std::getenv("LADSPA_PATH")), guard);
  names_.clear();
  // names_ points into the kept set, so pluginName can hand its strings out after the lock is
  // released.
  for (const PluginEntry& plugin : plugins_) names_.push_back(keptName(plugin.name));
  return 0;
}

int32_t Host::pluginCount() {
  Lock lock(mutex_);
  return int32_t(plugins_.size());
}

const char16_t* Host::pluginName(int16_t index) {
  Lock lock(mutex_);
  // An out-of-range index gives an empty string rather than null.
  if (index < 0 || size_t(index) >= names_.size()) return u"";
  return names_[size_t(index)];
}

void Host::setPath(const char* dir) {
  Lock lock(mutex_);
  presetFolder_ = presetFolderOf(dir ? dir : "");
}

void Host::setCallback(DXBridgeCallback callback) {
  Lock lock(mutex_);
  callback_ = callback;
}

void Host::setSampleParams(int32_t bits, int32_t rate, int32_t channels) {
  Lock lock(mutex_);
  format_ = {bits, rate, channels};
}

int16_t Host::setupFilter(int16_t index, void* hostWidget) {
  Lock lock(mutex_);
  // The earlier filter, graph and pages are dropped first, even when the new setup then fails.
  dropFilter(lock);
  if (index < 0 || size_t(index) >= plugins_.size()) return kBadFormat;
  FilterSetup setup = dxbridge::setupFilter(plugins_[size_t(index)], format_);
  if (setup.result != kReady) return setup.result;
  filter_ = std::move(setup.filter);
  // Without a host widget no pages are made, and sheetWidth and sheetHeight then lay out in a
  // default font.
  if (hostWidget) pages_ = std::make_unique<Pages>(static_cast<QWidget*>(hostWidget), *filter_);
  return kReady;
}

void Host::killFilter() {
  Lock lock(mutex_);
  dropFilter(lock);
}

int32_t Host::pageCount() {
  Lock lock(mutex_);
  return filter_ ? filter_->pageCount() : 0;
}

const char16_t* Host::tabName(int16_t page) {
  Lock lock(mutex_);
  if (!filter_ || page < 0 || page >= filter_->pageCount()) return u"";
  return filter_->tabs[size_t(page)].c_str();
}

int32_t Host::sheetWidth() {
  Lock lock(mutex_);
  if (!filter_) return 0;
  return pages_ ? pages_->width() : sheetLayout(*filter_, QFont()).width;
}

int32_t Host::sheetHeight() {
  Lock lock(mutex_);
  if (!filter_) return 0;
  return pages_ ? pages_->height() : sheetLayout(*filter_, QFont()).height;
}

void Host::setOrigin(int32_t x, int32_t y) {
  Lock lock(mutex_);
  if (pages_) pages_->setOrigin(x, y);
}

void Host::showPage(int32_t page) {
  Lock lock(mutex_);
  if (pages_) pages_->show(page);
}

void Host::killPage(int32_t page) {
  Lock lock(mutex_);
  if (pages_) pages_->kill(page);
}

void Host::repaint() {
  Lock lock(mutex_);
  if (pages_) pages_->sync();
}

const char* Host::clsid() {
  Lock lock(mutex_);
  return filter_ ? filter_->clsid.c_str() : "";
}

int32_t Host::savePersistData(const char* name) {
  Lock lock(mutex_);
  // Gives 0 only when there is a filter, there is a name and the preset was stored; any failure
  // gives 1.
  return filter_ && name && savePreset(presetFolder_, *filter_, name) ? 0 : 1;
}

int32_t Host::loadPersistData(const char* name) {
  Lock lock(mutex_);
  if (!filter_ || !name) return 1;
  const int32_t result = loadPreset(presetFolder_, *filter_, name);
  // Built pages are synced so their sliders show the loaded values.
  if (result == 0 && pages_) pages_->sync();
  return result;
}

int32_t Host::connect() {
  Lock lock(mutex_);
  // Reconnecting drops the old graph and clears running_, so the new graph stays stopped until
  // startGraph.
  dropGraph(lock);
  if (!filter_) return -1;
  graph_ = std::make_unique<Graph>(*filter_);
  if (graph_->ok()) return 0;
  graph_.reset();
  return -1;
}

void Host::startGraph() {
  Lock lock(mutex_);
  // Only an existing graph can be started.
  running_ = graph_ != nullptr;
}

void Host::stopGraph() {
  Lock lock(mutex_);
  running_ = false;
  waitForCallbacks(lock);
}

void Host::disconnect() {
  Lock lock(mutex_);
  dropGraph(lock);
}

void* Host::devBuf() {
  Lock lock(mutex_);
  return graph_ ? graph_->inputBuffer() : nullptr;
}

int32_t Host::bufferSize() {
  Lock lock(mutex_);
  return filter_ ? int32_t(filter_->inputBytes()) : 0;
}

int32_t Host::deliver(int16_t bytes) {
  // This lock is held across the callback, so a second delivery waits until the first callback
  // returns and output_ is no longer read.
  const std::lock_guard one(deliverMutex_);
  DXBridgeCallback callback = nullptr;
  const int16_t* data = nullptr;
  int32_t outBytes = 0;
  {
    Lock lock(mutex_);
    if (!graph_ || !running_ || bytes <= 0) return -1;
    const size_t frameBytes = size_t(filter_->format.channels) * 2;
    // bytes must be whole frames of 16-bit samples and at most one block. With 2 channels a frame
    // is 4 bytes, so 8192 is the largest accepted value and 6 is refused.
    if (size_t(bytes) > filter_->inputBytes() || size_t(bytes) % frameBytes != 0) return -1;
    const std::vector<int16_t>& out = graph_->run(size_t(bytes) / frameBytes);
    callback = callback_;
    if (!callback) return 0;
    data = out.data();
    outBytes = int32_t(out.size() * 2);
    // The thread is recorded before the lock is released, so a dropGraph on another thread waits
    // for this callback.
    inCallback_.push_back(std::this_thread::get_id());
  }
  // The callback is called without mutex_. A callback that calls stopGraph or disconnect therefore
  // takes the lock freely, and waitForCallbacks skips its own thread.
  callback(data, outBytes);
  {
    Lock lock(mutex_);
    inCallback_.erase(std::find(inCallback_.begin(), inCallback_.end(), std::this_thread::get_id()));
  }
  // Waiters are notified after the lock is released, and each rechecks inCallback_ under the lock.
  idle_.notify_all();
  return 0;
}

int32_t Host::outChannels() {
  Lock lock(mutex_);
  return filter_ ? filter_->plan.outputs : 0;
}

int32_t Host::outRate() {
  Lock lock(mutex_);
  return filter_ ? filter_->format.rate : 0;
}

}  // namespace dxbridge
