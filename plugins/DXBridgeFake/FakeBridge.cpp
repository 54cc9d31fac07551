/*
 * Implements the host library's entry points for the tests. Each call appends a line to one
 * process-wide log and answers from the current Script, and all state lives in a single
 * function-static State under one mutex. FakeBridgeScript edits that Script. Connect sizes a
 * zeroed input buffer of 2048 frames, and Deliver turns its start into output that goes to the
 * callback, either on the caller's thread with the lock released or through a queue drained by a
 * worker thread. StopGraph, Disconnect, KillFilter and reset join that worker.
 */
#include "FakeBridge.h"

#include <QString>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#pragma GCC visibility push(default)
#include "processing/DXBridgeApi.h"
#pragma GCC visibility pop

#include "platform/Registry.h"

namespace {

// Counters start at 1, so an nullBufferAt, deliverAt or holdAt of 0 never matches a call.
struct Script {
  std::vector<std::u16string> names;
  std::vector<std::u16string> tabs;
  int32_t sheetX = 0, sheetY = 0;
  std::string clsid = "FAKE-CLSID";
  int32_t init = 0, setup = 0, connect = 0, load = 0;
  int nullBufferAt = 0;
  int deliverAt = 0;
  int32_t deliverResult = 0;
  int holdAt = 0;
  double factor = 1;
  int32_t rate = 0, channels = 0, laterRate = 0, laterChannels = 0;
  bool ownThread = false;
  bool binaryPresets = false;
};

struct State {
  std::mutex lock;
  std::condition_variable changed;
  Script script;
  // logCopy keeps the text that FakeBridgeLog returned alive until its next call, while log keeps
  // growing.
  std::string log, logCopy;
  DXBridgeCallback callback = nullptr;
  std::string path;
  int32_t bits = 0, rate = 0, channels = 0;
  bool connected = false;
  // Both counters restart at each Connect, so the scripted K-th buffer and block are counted from
  // there.
  int buffers = 0, blocks = 0;
  bool released = false;
  std::vector<int16_t> input;
  // Blocks for the library's own thread.
  std::deque<std::vector<int16_t>> queue;
  std::thread worker;
  bool stopping = false;
};

State& state() {
  // A function-local static is built on first use and shared by every entry point and the worker.
  static State s;
  return s;
}

std::vector<std::u16string> split16(const std::string& text) {
  // Names and titles are separated by '|'. "A||B" gives an empty middle entry, a trailing '|' adds
  // none, and an empty value gives no entries, so "names=" means zero plug-ins.
  std::vector<std::u16string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, '|');)
    parts.push_back(QString::fromStdString(part).toStdU16String());
  return parts;
}

void apply(Script& s, const std::string& key, const std::string& value) {
  // Unknown keys are ignored and a non-number reads as 0. sscanf leaves a field unchanged when it
  // cannot parse it, and thread or presets values other than "1" or "binary" switch the option
  // off.
  const auto number = [&] { return int32_t(std::atol(value.c_str())); };
  if (key == "names") s.names = split16(value);
  else if (key == "tabs") s.tabs = split16(value);
  else if (key == "sheet") std::sscanf(value.c_str(), "%d,%d", &s.sheetX, &s.sheetY);
  else if (key == "clsid") s.clsid = value;
  else if (key == "init") s.init = number();
  else if (key == "setup") s.setup = number();
  else if (key == "connect") s.connect = number();
  else if (key == "load") s.load = number();
  else if (key == "nullbuffer") s.nullBufferAt = number();
  else if (key == "deliver") std::sscanf(value.c_str(), "%d:%d", &s.deliverAt, &s.deliverResult);
  else if (key == "hold") s.holdAt = number();
  else if (key == "factor") s.factor = std::atof(value.c_str());
  else if (key == "rate") s.rate = number();
  else if (key == "channels") s.channels = number();
  else if (key == "laterrate") s.laterRate = number();
  else if (key == "laterchannels") s.laterChannels = number();
  else if (key == "thread") s.ownThread = value == "1";
  else if (key == "presets") s.binaryPresets = value == "binary";
}

void note(State& s, const std::string& call) { s.log += call + "\n"; }

std::string args(std::initializer_list<long long> values) {
  std::string text;
  // {1, 2} gives "1, 2" and {} gives "", so calls without arguments log as "Name()".
  for (long long v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
  return text;
}

int32_t outRate(const State& s) {
  // blocks is already counted during a Deliver, so the later format applies from the second
  // block's output on. For example, with input rate 44100, no rate and laterrate=48000, GetOutRate
  // answers 44100 after the first Deliver and 48000 after the second.
  const int32_t later = s.blocks > 1 ? s.script.laterRate : 0;
  if (later) return later;
  return s.script.rate ? s.script.rate : s.rate;
}

int32_t outChannels(const State& s) {
  const int32_t later = s.blocks > 1 ? s.script.laterChannels : 0;
  if (later) return later;
  return s.script.channels ? s.script.channels : s.channels;
}

// The input's frames stretched by the factor, its channels repeated or dropped.
std::vector<int16_t> processed(const State& s, const std::vector<int16_t>& in) {
  // The floors of 1 keep the division and the channel index defined when SetSampleParams gave zero
  // channels.
  const int inChannels = std::max<int32_t>(1, s.channels);
  const int out = std::max<int32_t>(1, outChannels(s));
  const size_t inFrames = in.size() / size_t(inChannels);
  // Example: 100 stereo input frames with factor 1.5 and mono output give 150 frames, frame f
  // taking input frame f % 100, channel 0. Mono input to stereo output repeats channel 0.
  const size_t frames = size_t(std::llround(double(inFrames) * s.script.factor));
  std::vector<int16_t> result;
  for (size_t f = 0; f < frames && inFrames; ++f)
    for (int c = 0; c < out; ++c)
      result.push_back(in[(f % inFrames) * size_t(inChannels) + size_t(std::min(c, inChannels - 1))]);
  return result;
}

void stopWorker(State& s, std::unique_lock<std::mutex>& lock) {
  if (!s.worker.joinable()) return;
  s.stopping = true;
  s.changed.notify_all();
  // The lock is released while joining because the worker needs it to take each queued block. It
  // returns only once the queue is empty, so every queued block reaches the callback before join
  // ends. stopping is then cleared so a later Deliver can start a new worker.
  lock.unlock();
  s.worker.join();
  lock.lock();
  s.stopping = false;
}

void workerLoop() {
  State& s = state();
  std::unique_lock lock(s.lock);
  for (;;) {
    s.changed.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
    if (s.queue.empty()) return;
    std::vector<int16_t> block = std::move(s.queue.front());
    s.queue.pop_front();
    // The callback is copied under the lock and called without it, so a callback may call back
    // into the library, whose entry points take the same non-recursive mutex.
    const DXBridgeCallback callback = s.callback;
    lock.unlock();
    if (callback) callback(block.data(), int32_t(block.size() * 2));
    lock.lock();
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void FakeBridgeScript(const char* script) {
  State& s = state();
  std::unique_lock lock(s.lock);
  // A null script is empty, and lines that are neither reset, release nor key=value are ignored.
  std::stringstream lines(script ? script : "");
  for (std::string line; std::getline(lines, line);) {
    if (line == "reset") {
      // The worker is joined before the reset. Callback, path and sample format are kept.
      stopWorker(s, lock);
      s.script = Script{};
      s.log.clear();
      s.connected = false;
      s.buffers = s.blocks = 0;
      s.released = false;
      continue;
    }
    if (line == "release") {
      // The flag stays set, so later holds pass at once until a reset, and notify_all wakes a
      // Deliver that is already waiting.
      s.released = true;
      s.changed.notify_all();
      continue;
    }
    const size_t equals = line.find('=');
    if (equals != std::string::npos) apply(s.script, line.substr(0, equals), line.substr(equals + 1));
  }
}

extern "C" __attribute__((visibility("default"))) const char* FakeBridgeLog(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  s.logCopy = s.log;
  return s.logCopy.c_str();
}

int32_t InitPlugins(int32_t zero) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "InitPlugins(" + args({zero}) + ")");
  return s.script.init;
}

int32_t GetNumPlugs(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetNumPlugs()");
  return int32_t(s.script.names.size());
}

const char16_t* GetNextPlugInName(int16_t index) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetNextPlugInName(" + args({index}) + ")");
  // An out-of-range index gets an empty literal. Returned names point into the Script and stay
  // valid until a script replaces them.
  if (index < 0 || size_t(index) >= s.script.names.size()) return u"";
  return s.script.names[size_t(index)].c_str();
}

void SetPath(const char* dir) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  // SavePersistData uses this text as a plain prefix of its file names, so its trailing separator
  // decides the folder.
  s.path = dir ? dir : "";
  note(s, "SetPath(" + s.path + ")");
}

void SetCallback(DXBridgeCallback cb) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  s.callback = cb;
  note(s, std::string("SetCallback(") + (cb ? "callback" : "null") + ")");
}

void SetSampleParams(int32_t bits, int32_t rate, int32_t channels) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  // The stored format sizes Connect's buffer, gives processed its input channels and is the
  // fallback for the output format.
  s.bits = bits;
  s.rate = rate;
  s.channels = channels;
  note(s, "SetSampleParams(" + args({bits, rate, channels}) + ")");
}

int16_t SetupFilter(int16_t index, void* hostWidget) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  // The page host is only logged as present or null.
  note(s, "SetupFilter(" + args({index}) + (hostWidget ? ", page host" : ", null") + ")");
  return int16_t(s.script.setup);
}

int32_t GetNumPages(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetNumPages()");
  return int32_t(s.script.tabs.size());
}

const char16_t* GetTabName(int16_t page) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetTabName(" + args({page}) + ")");
  if (page < 0 || size_t(page) >= s.script.tabs.size()) return u"";
  return s.script.tabs[size_t(page)].c_str();
}

int32_t GetSheetSizeX(int32_t zero) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetSheetSizeX(" + args({zero}) + ")");
  return s.script.sheetX;
}

int32_t GetSheetSizeY(int32_t zero) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetSheetSizeY(" + args({zero}) + ")");
  return s.script.sheetY;
}

// #name gives the function's name as text, and `args arguments` expands to a call such as args({x,
// y}), so SetOrig(3, 4) logs "SetOrig(3, 4)".
#define FAKE_LOGGED(name, params, arguments)   \
  void name params {                           \
    State& s = state();                        \
    const std::lock_guard lock(s.lock);        \
    note(s, #name "(" + args arguments + ")"); \
  }
// These entry points only log their call.
FAKE_LOGGED(SetOrig, (int32_t x, int32_t y), ({x, y}))
FAKE_LOGGED(ShowPage, (int32_t page), ({page}))
FAKE_LOGGED(KillPage, (int32_t page), ({page}))
#ifndef FAKE_BRIDGE_WITHOUT_REPAINT
FAKE_LOGGED(Repaint, (void), ({}))
#endif
FAKE_LOGGED(StartGraph, (void), ({}))
FAKE_LOGGED(ReConnectSink, (void), ({}))
#undef FAKE_LOGGED

const char* GetCLSID(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetCLSID()");
  return s.script.clsid.c_str();
}

int32_t SavePersistData(const char* name) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  const std::string preset = name ? name : "";
  note(s, "SavePersistData(" + preset + ")");
  // A key that cannot be opened fails with 1 before anything is written.
  const auto key = platform::Registry().open(
      platform::RegistryRoot::CurrentUser, "Software\\DirectShow\\Presets\\" + s.script.clsid, true);
  if (!key) return 1;
  if (s.script.binaryPresets) return key->writeBinary(preset, {1, 2, 3}) ? 0 : 1;
  // The file name is the path, then the UTF-8 name in hex, then ".fake"; for example, preset "A"
  // becomes <path>41.fake. The registry value holds that path, and a failed file write does not
  // change the result, which depends only on writeString.
  const std::string file = s.path + QString::fromStdString(preset).toUtf8().toHex().toStdString() + ".fake";
  std::ofstream(file) << "fake preset\n";
  return key->writeString(preset, file) ? 0 : 1;
}

int32_t LoadPersistData(const char* name) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, std::string("LoadPersistData(") + (name ? name : "") + ")");
  // Nothing is read; the answer is only the scripted load value.
  return s.script.load;
}

int32_t Connect(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "Connect()");
  // The link counts as made for any non-negative scripted result; the input is then 2048 frames of
  // the current channel count, all zero.
  s.connected = s.script.connect >= 0;
  s.buffers = s.blocks = 0;
  if (s.connected) s.input.assign(2048 * size_t(std::max<int32_t>(1, s.channels)), 0);
  return s.script.connect;
}

void StopGraph(void) {
  State& s = state();
  std::unique_lock lock(s.lock);
  note(s, "StopGraph()");
  // Joining the worker here means every queued block has reached the callback before StopGraph
  // returns.
  stopWorker(s, lock);
}

void Disconnect(void) {
  State& s = state();
  std::unique_lock lock(s.lock);
  note(s, "Disconnect()");
  stopWorker(s, lock);
  s.connected = false;
}

void* GetDevBuf(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetDevBuf()");
  // The count grows even when not connected. The K-th call after Connect gets null, and every
  // other connected call gets the same buffer.
  ++s.buffers;
  if (!s.connected || s.buffers == s.script.nullBufferAt) return nullptr;
  return s.input.data();
}

int32_t GetBufferSize(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetBufferSize()");
  // 2048 frames times channels times 2 bytes; stereo gives 8192.
  return 2048 * std::max<int32_t>(1, s.channels) * 2;
}

int32_t Deliver(int16_t bytes) {
  State& s = state();
  std::unique_lock lock(s.lock);
  note(s, "Deliver(" + args({bytes}) + ")");
  // The order matters: count the block, then wait for a hold, then give a scripted result. A held
  // block can therefore still answer deliver=K:N, and a scripted result returns before any output
  // or callback.
  const int block = ++s.blocks;
  // wait releases the lock while blocked, so FakeBridgeScript can take it and set released.
  if (block == s.script.holdAt) s.changed.wait(lock, [&] { return s.released; });
  if (block == s.script.deliverAt) return s.script.deliverResult;
  // Example: 4096 bytes are 2048 samples, or 1024 stereo frames, from the buffer's start. A length
  // past the buffer or outside a connection gives -1.
  if (!s.connected || bytes <= 0 || size_t(bytes) > s.input.size() * 2) return -1;
  std::vector<int16_t> out =
      processed(s, std::vector<int16_t>(s.input.begin(), s.input.begin() + bytes / 2));
  if (s.script.ownThread) {
    // The worker starts on the first queued block after each join, and Deliver returns 0 before
    // the callback runs.
    if (!s.worker.joinable()) s.worker = std::thread(workerLoop);
    s.queue.push_back(std::move(out));
    s.changed.notify_all();
    return 0;
  }
  const DXBridgeCallback callback = s.callback;
  // The callback runs on the caller's thread with the lock released, for the same reason as in the
  // worker.
  lock.unlock();
  if (callback) callback(out.data(), int32_t(out.size() * 2));
  return 0;
}

int32_t GetNumOutChans(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetNumOutChans()");
  // Depends on how many blocks have been delivered since Connect.
  return outChannels(s);
}

int32_t GetOutRate(void) {
  State& s = state();
  const std::lock_guard lock(s.lock);
  note(s, "GetOutRate()");
  return outRate(s);
}

void KillFilter(int32_t zero) {
  State& s = state();
  std::unique_lock lock(s.lock);
  note(s, "KillFilter(" + args({zero}) + ")");
  // The callback stays set, and the worker is joined before the link is dropped.
  stopWorker(s, lock);
  s.connected = false;
}
