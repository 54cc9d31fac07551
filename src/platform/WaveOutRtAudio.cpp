#include "platform/WaveOutRtAudio.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

#include "platform/WaveOutQueue.h"
#include "platform/WaveOutRtOptions.h"

namespace platform::waveout {

namespace {

struct Listed {
  unsigned rtId = 0;
  RtAudio::DeviceInfo info;
};

struct DeviceList {
  RtAudio::Api api = RtAudio::UNSPECIFIED;
  std::vector<Listed> devices;
  int defaultIndex = 0;
};

bool compiled(RtAudio::Api api) {
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// PulseAudio reports its one device without asking the server; a short open tells
// whether a server is there to play it.
bool serverAnswers(RtAudio& rt, unsigned id) {
  RtAudio::StreamParameters out;
  out.deviceId = id;
  out.nChannels = 2;
  unsigned frames = 441;
  try {
    rt.openStream(&out, nullptr, RTAUDIO_SINT16, 44100, &frames, nullptr);
    rt.closeStream();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

DeviceList probe(RtAudio::Api api) {
  DeviceList list;
  list.api = api;
  try {
    RtAudio rt(api);
    rt.showWarnings(false);
    const unsigned count = rt.getDeviceCount();
    const unsigned defaultId = count > 0 ? rt.getDefaultOutputDevice() : 0;
    for (unsigned id = 0; id < count; ++id) {
      RtAudio::DeviceInfo info = rt.getDeviceInfo(id);
      if (!info.probed || info.outputChannels == 0) continue;
      if (api == RtAudio::LINUX_PULSE && !serverAnswers(rt, id)) continue;
      if (id == defaultId) list.defaultIndex = int(list.devices.size());
      list.devices.push_back({id, std::move(info)});
    }
  } catch (const std::exception&) {
    list.devices.clear();
  }
  return list;
}

// Read once: ALSA probes by opening, so a device we hold would drop out of a later list.
const DeviceList& deviceList() {
  static const DeviceList list = [] {
    // JACK last: it fixes the rate.
    for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
      if (!compiled(api)) continue;
      DeviceList found = probe(api);
      if (!found.devices.empty()) return found;
    }
    return DeviceList{};
  }();
  return list;
}

// RtAudio's error callback carries no user pointer and may run on the audio thread.
std::atomic<unsigned> streamErrors{0};

void onStreamError(RtAudioError::Type type, const std::string&) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
  ++streamErrors;
}

int refusedOpen(const RtAudioError& e, const RtAudio::DeviceInfo& info, uint32_t rate) {
  const auto& rates = info.sampleRates;
  if (std::find(rates.begin(), rates.end(), rate) == rates.end()) return kBadFormat;
  if (e.getType() == RtAudioError::MEMORY_ERROR) return kNoMemory;
  return kAllocated;
}

// RtAudio's audio thread, asked for real-time, tells std::cerr as it starts whether it got
// it. Neither answer is the user's concern, so std::cerr drops what comes while a stream
// opens, until its audio thread has run our callback (it speaks before) or is gone.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(std::cerr.rdbuf(&discard())) {}
  ~QuietStandardError() { std::cerr.rdbuf(saved_); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  struct Discard final : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
  };
  // Never destroyed before the thread that writes to it.
  static Discard& discard() {
    static Discard d;
    return d;
  }
  std::streambuf* saved_;
};

class RtDevice final : public QueuedDevice {
 public:
  RtDevice(int index, const Format& format, std::weak_ptr<DoneSink> sink)
      : QueuedDevice(index, format, std::move(sink)) {}

  ~RtDevice() override {
    shutdown();
    closeOutput();
  }

  int openStream(RtAudio::Api api, const Listed& device) {
    const Format& f = format();
    outChannels_ = f.channels == 1 && device.info.outputChannels >= 2 ? 2 : f.channels;
    const QuietStandardError quiet;
    try {
      rt_ = std::make_unique<RtAudio>(api);
      api_ = api;
      rt_->showWarnings(false);
      RtAudio::StreamParameters out;
      out.deviceId = device.rtId;
      out.nChannels = outChannels_;
      // 10 ms periods, 120 ms in all (on PulseAudio the server's buffer): 40 ms left the
      // server without sound on a busy machine; much more delays every start, since the
      // play position counts the whole buffer as held.
      unsigned frames = f.rate / 100;
      RtAudio::StreamOptions options = rtStreamOptions(12);
      rt_->openStream(&out, nullptr, RTAUDIO_SINT16, f.rate, &frames, &RtDevice::callback, this,
                      &options, &onStreamError);
      frames_ = frames;
      buffers_ = options.numberOfBuffers;
      if (rt_->getStreamSampleRate() != f.rate) {
        rt_->closeStream();
        return kBadFormat;
      }
      errorsSeen_ = streamErrors;
      rt_->startStream();
      if (!rt_->isStreamRunning()) {
        rt_->closeStream();
        return kAllocated;
      }
    } catch (const RtAudioError& e) {
      closeRefused();
      return refusedOpen(e, device.info, f.rate);
    } catch (const std::exception&) {
      closeRefused();
      return kAllocated;
    }
    awaitFirstCallback();
    running_ = true;
    notifier_ = std::thread([this] { notify(); });
    return kNoError;
  }

 protected:
  void stopOutput() override {
    std::lock_guard lock(rtMutex_);
    running_ = false;
    try {
      if (rt_ && rt_->isStreamOpen() && rt_->isStreamRunning()) abortStream();
    } catch (const std::exception&) {
    }
  }

  // The stream starts again with the next write: started at once, its audio thread would
  // fill the device with silence, which the next play's sound would wait behind.
  void startOutput() override {
    std::lock_guard lock(rtMutex_);
    startPending_ = rt_ && rt_->isStreamOpen();
  }

  void wrote() override {
    std::lock_guard lock(rtMutex_);
    if (!std::exchange(startPending_, false) || !rt_ || !rt_->isStreamOpen()) return;
    try {
      errorsSeen_ = streamErrors;
      if (!rt_->isStreamRunning()) rt_->startStream();
      running_ = rt_->isStreamRunning();
    } catch (const std::exception&) {
      running_ = false;
    }
  }

  void closeOutput() override {
    {
      std::lock_guard lock(notifyMutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (notifier_.joinable()) notifier_.join();
    std::lock_guard lock(rtMutex_);
    running_ = false;
    try {
      if (rt_ && rt_->isStreamOpen()) {
        if (rt_->isStreamRunning()) abortStream();
        rt_->closeStream();
      }
    } catch (const std::exception&) {
    }
  }

 private:
  // PulseAudio's audio thread holds RtAudio's stream lock through each write to the
  // server and, real-time, takes it again at once, so a stop from here could wait long
  // for it. Instead the thread is held in our callback, outside that lock, while the
  // stream stops. Not on JACK, whose stop waits for the callback to return.
  void abortStream() {
    if (api_ != RtAudio::LINUX_PULSE) {
      rt_->abortStream();
      return;
    }
    const uint64_t parkedBefore = parked_;
    hold_ = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (parked_ == parkedBefore && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    try {
      rt_->abortStream();
    } catch (...) {
      hold_ = false;
      throw;
    }
    hold_ = false;
  }

  // The callback's side: silence, once the stop has let the thread go (or half a second
  // has passed, whatever the stop is waiting for).
  bool heldForStop(int16_t* out, unsigned frames) {
    if (!hold_) return false;
    ++parked_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (hold_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::fill_n(out, size_t(frames) * outChannels_, int16_t(0));
    return true;
  }

  // Until the audio thread has run our callback (it has spoken by then) or a second has
  // passed, so std::cerr is given back after RtAudio's word on real-time.
  void awaitFirstCallback() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!called_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // A stream left open by a failed start; its audio thread ends with it.
  void closeRefused() {
    try {
      if (rt_ && rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
    }
  }

  static int callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus status,
                      void* user) {
    auto* self = static_cast<RtDevice*>(user);
    self->called_.store(true, std::memory_order_release);
    if (self->heldForStop(static_cast<int16_t*>(output), frames)) return 0;
    if (status & RTAUDIO_OUTPUT_UNDERFLOW) self->addUnderflow(self->frames_);
    self->render(static_cast<int16_t*>(output), frames, self->outChannels_);
    return 0;
  }

  // Frames the device holds beyond those handed over; 0 means not reported.
  long latency() {
    std::lock_guard lock(rtMutex_);
    long frames = 0;
    try {
      frames = rt_->getStreamLatency();
    } catch (const std::exception&) {
    }
    return frames > 0 ? frames : long(frames_ * buffers_);
  }

  // A stream stopped by an error ends like a reset; then it is started again.
  bool stoppedByItself() {
    std::lock_guard lock(rtMutex_);
    if (!running_) return false;
    bool stillRunning = false;
    try {
      stillRunning = rt_->isStreamRunning();
    } catch (const std::exception&) {
    }
    return !stillRunning || streamErrors != errorsSeen_;
  }

  // Posts the notices of what has been heard, every 5 ms.
  void notify() {
    const uint64_t frameBytes = format().frameBytes();
    std::unique_lock lock(notifyMutex_);
    while (!stopping_) {
      wake_.wait_for(lock, std::chrono::milliseconds(5));
      if (stopping_) break;
      lock.unlock();
      if (stoppedByItself()) {
        stopOutput();
        returnAll();
        startOutput();
      }
      const long held = latency();
      const Progress p = progress();
      const uint64_t lag = uint64_t(std::max<int64_t>(0, int64_t(held) - int64_t(p.silentFrames)));
      markPlayed(p.handed - std::min(p.handed, lag * frameBytes), p);
      lock.lock();
    }
  }

  std::unique_ptr<RtAudio> rt_;
  std::mutex rtMutex_;
  unsigned outChannels_ = 2;
  unsigned frames_ = 0;
  unsigned buffers_ = 12;
  unsigned errorsSeen_ = 0;
  bool running_ = false;
  bool startPending_ = false;  // stopped by a reset until the next write
  std::atomic<bool> called_{false};
  RtAudio::Api api_ = RtAudio::UNSPECIFIED;
  std::atomic<bool> hold_{false};      // a stop asks the audio thread to wait in the callback
  std::atomic<uint64_t> parked_{0};   // times it has
  std::thread notifier_;
  std::mutex notifyMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

class RtAudioBackend final : public Backend {
 public:
  int deviceCount() override { return int(deviceList().devices.size()); }

  int deviceCaps(int id, DeviceCaps& caps) override {
    const DeviceList& list = deviceList();
    int index = 0;
    if (const int error = resolveDeviceId(id, deviceCount(), list.defaultIndex, index))
      return error;
    const RtAudio::DeviceInfo& info = list.devices[size_t(index)].info;
    caps.name = capsName(id, info.name);
    caps.channels = uint16_t(std::min(info.outputChannels, 0xFFFFu));
    return kNoError;
  }

  int open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
           std::unique_ptr<Device>& device) override {
    const DeviceList& list = deviceList();
    int index = 0;
    if (const int error = resolveDeviceId(id, deviceCount(), list.defaultIndex, index))
      return error;
    if (const int error = checkFormat(format)) return error;
    const Listed& listed = list.devices[size_t(index)];
    if (format.channels > listed.info.outputChannels) return kBadFormat;
    auto made = std::make_unique<RtDevice>(index, format, std::move(sink));
    if (const int error = made->openStream(list.api, listed)) return error;
    device = std::move(made);
    return kNoError;
  }
};

}  // namespace

Backend& rtAudioBackend() {
  static RtAudioBackend backend;
  return backend;
}

}  // namespace platform::waveout
