/*
 * Holds the backend-independent wave-out calls: the error texts, the choice of backend, and the
 * device calls forwarded to it. It also holds the helpers both backends use to resolve device ids,
 * check formats, name devices and keep the per-index volume table. The backend is an installed one
 * if present, else one picked once from BRACKENLOOP_AUDIO.
 */
#include "platform/WaveOut.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/WaveOutRtAudio.h"
#include "platform/WaveOutVirtual.h"

namespace platform::waveout {

std::string errorText(int code) {
  switch (code) {
    case kNoError: return "The command completed successfully.";
    case kBadDeviceId: return "The audio output device number is out of range.";
    case kAllocated: return "The audio output device is already in use or could not be opened.";
    case kInvalidHandle: return "The audio output device is not open.";
    case kNoDriver: return "No audio output device is available.";
    case kNoMemory: return "There is not enough memory for the audio output.";
    case kInvalidParam: return "An invalid parameter was passed to the audio output.";
    case kBadFormat: return "The audio output device cannot play this format.";
    case kStillPlaying: return "The audio output is still playing this buffer.";
    case kUnprepared: return "The audio buffer has not been prepared.";
    default: break;
  }
  // Any code not listed is reported by number.
  return "Unknown audio output error " + std::to_string(code) + ".";
}

namespace {
// Atomic, so installBackend and backend() may run on different threads without a data race.
std::atomic<Backend*> installed{nullptr};

Backend& chosenBackend() {
  // A local static is initialised once. The environment is read only on the first call, and later
  // changes to it have no effect.
  static Backend* chosen = []() -> Backend* {
    const char* audio = std::getenv("BRACKENLOOP_AUDIO");
    if (audio && std::strcmp(audio, "virtual") == 0) return &VirtualAudio::realTime();
    return &rtAudioBackend();
  }();
  return *chosen;
}

std::mutex volumeMutex;
std::map<int, uint32_t>& volumes() {
  static std::map<int, uint32_t> table;
  return table;
}
}  // namespace

Backend& backend() {
  // Checked on every call, so an install or an uninstall applies to the next call.
  if (Backend* b = installed) return *b;
  return chosenBackend();
}

void installBackend(Backend* b) { installed = b; }

int deviceCount() { return backend().deviceCount(); }
int deviceCaps(int id, DeviceCaps& caps) { return backend().deviceCaps(id, caps); }
int open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
         std::unique_ptr<Device>& device) {
  // The old device is destroyed first (which resets and closes it). A failed open then leaves
  // `device` empty.
  device.reset();
  return backend().open(id, format, std::move(sink), device);
}

int resolveDeviceId(int id, int count, int defaultIndex, int& index) {
  if (id == -1) {
    // The default of an empty list reports no driver rather than a bad id.
    if (count <= 0) return kNoDriver;
    index = defaultIndex;
    return kNoError;
  }
  if (id < 0 || id >= count) return kBadDeviceId;
  index = id;
  return kNoError;
}

int checkFormat(const Format& format) {
  if (format.channels != 1 && format.channels != 2) return kBadFormat;
  if (format.bits != 16 || format.rate == 0 || format.rate > kMaxRate) return kBadFormat;
  return kNoError;
}

std::string capsName(int id, const std::string& name) {
  // substr keeps shorter names whole.
  return id == -1 ? std::string("Default output") : name.substr(0, 31);
}

uint32_t storedVolume(int index) {
  std::lock_guard lock(volumeMutex);
  auto it = volumes().find(index);
  // An index never stored reads 0xFFFFFFFF: full gain on both words, which applyGain passes
  // through unchanged.
  return it == volumes().end() ? 0xFFFFFFFFu : it->second;
}

void storeVolume(int index, uint32_t volume) {
  // This lock is separate from the devices' queue locks, because setVolume calls this after
  // releasing its own.
  std::lock_guard lock(volumeMutex);
  volumes()[index] = volume;
}

void forgetVolumes() {
  std::lock_guard lock(volumeMutex);
  volumes().clear();
}

}  // namespace platform::waveout
