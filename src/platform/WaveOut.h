#pragma once
// Wave-out: the device calls the loop player is written against (open, prepare, write,
// unprepare, reset, close, position, volume, capabilities, error texts and the done
// notice), with two backends behind them: RtAudio for real output and a virtual device
// for tests and machines without sound (BRACKENLOOP_AUDIO=virtual).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform::waveout {

// Result codes, numbered as the editor's messages expect them.
enum Code : int {
  kNoError = 0,
  kBadDeviceId = 2,
  kAllocated = 4,
  kInvalidHandle = 5,
  kNoDriver = 6,
  kNoMemory = 7,
  kInvalidParam = 11,
  kBadFormat = 32,
  kStillPlaying = 33,
  kUnprepared = 34,
};

// Our own English texts for the codes above.
std::string errorText(int code);

// Always signed 16-bit PCM, interleaved.
struct Format {
  uint16_t channels = 1;  // 1 or 2
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t frameBytes() const { return uint32_t(channels) * 2; }
};

enum HeaderFlags : uint32_t {
  kDone = 0x01,
  kPrepared = 0x02,
  kInQueue = 0x10,
};

// One block handed to the device. The device reads `data` while it plays it, so a
// rewrite in place, or `data` pointed at a copy, under dataLock() is heard; the flags
// change on the device's threads.
struct Header {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  std::atomic<uint32_t> flags{0};

  bool prepared() const { return flags & kPrepared; }
  bool queued() const { return flags & kInQueue; }
};

struct DeviceCaps {
  std::string name;  // at most 31 characters
  uint16_t channels = 0;
};

// Receives one done notice per accepted header, on the main thread, in acceptance order.
// Notices already posted reach the sink as long as it lives.
class DoneSink {
 public:
  virtual ~DoneSink() = default;
  virtual void waveDone(Header* header) = 0;
};

// An open device. Destroying it resets and closes it.
class Device {
 public:
  virtual ~Device() = default;
  virtual int prepare(Header& header) = 0;
  virtual int unprepare(Header& header) = 0;
  virtual int write(Header& header) = 0;
  // Synchronous: output stops, every queued header's notice is posted, position 0.
  virtual int reset() = 0;
  // kStillPlaying while headers are queued.
  virtual int close() = 0;
  // Bytes played since open or the last reset.
  virtual int position(uint64_t& bytes) = 0;
  // Software gain: low word left, high word right; mono uses the low word.
  virtual int getVolume(uint32_t& volume) = 0;
  virtual int setVolume(uint32_t volume) = 0;
  // Frames of silence between two headers of one play.
  virtual uint64_t starvedFrames() = 0;
  // Guards header memory against the device's reads. The audio thread waits for it:
  // hold it for a short change (a swap), never for a read or an allocation.
  virtual std::mutex& dataLock() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int deviceCount() = 0;
  virtual int deviceCaps(int id, DeviceCaps& caps) = 0;
  virtual int open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
                   std::unique_ptr<Device>& device) = 0;
};

// The backend in use: the one installed, else chosen once from BRACKENLOOP_AUDIO
// ("virtual": the virtual device on a real-time clock; otherwise RtAudio).
Backend& backend();
// Installs a backend owned by the caller; nullptr goes back to the chosen one.
void installBackend(Backend* backend);

int deviceCount();
// id -1 is the default device.
int deviceCaps(int id, DeviceCaps& caps);
int open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
         std::unique_ptr<Device>& device);

// ---- Shared by the backends ----

// Maps id (-1 = defaultIndex) onto 0..count-1; kBadDeviceId or kNoDriver otherwise.
int resolveDeviceId(int id, int count, int defaultIndex, int& index);
// The highest rate any device is asked for: above every sound card's, and low enough
// that a period's buffer, sized by the rate, stays small.
constexpr uint32_t kMaxRate = 768000;
// Mono or stereo 16-bit at a rate from 1 to kMaxRate; kBadFormat otherwise.
int checkFormat(const Format& format);
// The name the device list shows: its own name cut to 31 characters; the default
// device (-1) is named apart from the device it stands for.
std::string capsName(int id, const std::string& name);

// The software gain per device index, kept across close and open for the process.
uint32_t storedVolume(int index);
void storeVolume(int index, uint32_t volume);
void forgetVolumes();

}  // namespace platform::waveout
