/*
 * Implements the virtual backend. VirtualAudio opens VirtualDevice objects, keeps raw pointers to
 * them in open_, and moves their clock either through advance() from a test or through a thread
 * that wakes every 10 ms. Each device plays by rendering from its queue into a scratch buffer and
 * reports writes, header starts, resets, volumes and played samples into VirtualAudio's records
 * under its recursive mutex. Most of those records are kept only on the manual clock. Wherever
 * both locks are taken, the clock mutex comes before mutex_, and a device leaves open_ under the
 * clock mutex before it shuts down, so no tick reaches a device being destroyed.
 */
#include "platform/WaveOutVirtual.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Bytes.h"
#include "platform/MainLoop.h"
#include "platform/WaveOutQueue.h"

namespace platform::waveout {

namespace {
// Held while the clock moves a device and while a device leaves, so the real-time clock
// never plays a device that is being destroyed.
std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

class VirtualDevice final : public QueuedDevice {
 public:
  VirtualDevice(VirtualAudio& audio, int index, const Format& format,
                std::weak_ptr<DoneSink> sink)
      : QueuedDevice(index, format, std::move(sink)), audio_(audio) {}

  // The device leaves open_ first, so neither clock can tick it again. Its starved count is read
  // after shutdown and added to closedStarved_, so starvedFrames() still counts its gaps once it
  // is gone.
  ~VirtualDevice() override {
    audio_.deviceGone(this);
    shutdown();
    const uint64_t starved = starvedFrames();
    std::lock_guard lock(audio_.mutex_);
    audio_.closedStarved_ += starved;
  }

  // Plays `frames` frames: copies from the queue and counts them as heard at once, a
  // period of at most kPeriodFrames at a time, so a long stretch (a clock that stalled)
  // never sizes a buffer by itself.
  void tick(uint64_t frames) {
    // The buffer is sized once for the largest period. For example, a tick of 100000 frames uses
    // 65536 times channels samples, played as periods of 65536 and then 34464 frames.
    scratch_.resize(size_t(std::min(frames, kPeriodFrames)) * format().channels);
    for (periodStart_ = 0; periodStart_ < frames; periodStart_ += kPeriodFrames) {
      const size_t period = size_t(std::min(frames - periodStart_, kPeriodFrames));
      // render fills scratch_ for the period and returns the frames it took from queued headers.
      // The position then moves to everything handed so far, since this device hears at once.
      const size_t handed = render(scratch_.data(), period, format().channels);
      const Progress now = progress();
      markPlayed(now.handed, now);
      recordPlayed(handed);
    }
    // Reset to 0 so that a header start noted outside a tick adds no offset.
    periodStart_ = 0;
  }

  void movePlayedCount(uint64_t bytes) { setPlayedCount(bytes); }

  // Frames the real-time clock has given this device, and since when.
  std::chrono::steady_clock::time_point openedAt = std::chrono::steady_clock::now();
  // Only runClock reads and moves this, comparing it with the frames due since openedAt.
  uint64_t ticked = 0;

 protected:
  // Every write attempt is counted. When the count reaches the one armed by failWrite, that code
  // is returned once and the failure is disarmed. For example, with writeCount_ at 4, failWrite(2,
  // c) arms 6: the next write passes and the one after fails.
  int admitWrite(const Header&) override {
    std::lock_guard lock(audio_.mutex_);
    ++audio_.writeCount_;
    if (audio_.failingWrite_ == 0 || audio_.writeCount_ != audio_.failingWrite_) return kNoError;
    audio_.failingWrite_ = 0;
    return audio_.failingCode_;
  }

  // Writes are recorded only on the manual clock. Contents are copied only when recording bytes is
  // on and the header has data. startedAt stays kNotStarted until noteHeaderStart sets it.
  void noteWrite(const Header& header) override {
    std::lock_guard lock(audio_.mutex_);
    if (audio_.realTime_) return;
    VirtualAudio::WriteRecord record{&header, header.length, audio_.now_,
                                     VirtualAudio::kNotStarted, {}};
    if (audio_.recordBytes_ && header.data)
      record.bytes.assign(header.data, header.data + header.length);
    audio_.writes_.push_back(std::move(record));
  }

  void noteViolation(const char* what, const Header&) override {
    std::lock_guard lock(audio_.mutex_);
    audio_.violations_.emplace_back(what);
  }

  void noteHeaderStart(const Header& header, size_t frameInPeriod) override {
    std::lock_guard lock(audio_.mutex_);
    // The search runs newest first, so a header written again matches its latest record. A start
    // that is already set is kept.
    for (auto it = audio_.writes_.rbegin(); it != audio_.writes_.rend(); ++it) {
      if (it->header != &header) continue;
      if (it->startedAt == VirtualAudio::kNotStarted)
        it->startedAt = audio_.now_ + periodStart_ + frameInPeriod;
      return;
    }
  }

  void noteReset(uint64_t positionBefore) override {
    std::lock_guard lock(audio_.mutex_);
    if (!audio_.realTime_) audio_.resets_.push_back({audio_.now_, positionBefore});
  }

  void noteVolume(uint32_t volume) override {
    std::lock_guard lock(audio_.mutex_);
    if (!audio_.realTime_) audio_.volumes_.push_back({audio_.now_, volume});
  }

 private:
  // Appends the rendered samples as interleaved 16-bit little-endian values. This happens only on
  // the manual clock with byte recording on.
  void recordPlayed(size_t frames) {
    std::lock_guard lock(audio_.mutex_);
    if (audio_.realTime_ || !audio_.recordBytes_) return;
    const size_t samples = frames * format().channels;
    std::vector<uint8_t>& out = audio_.played_;
    const size_t at = out.size();
    out.resize(at + samples * 2);
    for (size_t i = 0; i < samples; ++i) writeLE16(&out[at + 2 * i], uint16_t(scratch_[i]));
  }

  static constexpr uint64_t kPeriodFrames = 65536;

  VirtualAudio& audio_;
  std::vector<int16_t> scratch_;
  // The first frame of the period being played, counted from the tick's start.
  uint64_t periodStart_ = 0;
};

// Starts from the same state that clear() restores.
VirtualAudio::VirtualAudio(bool realTime) : realTime_(realTime) { clear(); }

VirtualAudio::~VirtualAudio() { stopClock(); }

// Each call installs this instance as the backend again.
VirtualAudio& VirtualAudio::manual() {
  static VirtualAudio audio(false);
  installBackend(&audio);
  return audio;
}

// Its clock thread starts with the first open, not here.
VirtualAudio& VirtualAudio::realTime() {
  static VirtualAudio audio(true);
  return audio;
}

// Open devices stay in open_ and a running clock thread keeps running; only injections, records
// and the clock count go back.
void VirtualAudio::clear() {
  std::lock_guard lock(mutex_);
  names_ = {"Virtual Output"};
  refusedRates_.clear();
  refusedChannels_.clear();
  openFailure_ = 0;
  writeCount_ = failingWrite_ = 0;
  failingCode_ = 0;
  recordBytes_ = true;
  now_ = 0;
  closedStarved_ = 0;
  writes_.clear();
  played_.clear();
  resets_.clear();
  volumes_.clear();
  opens_.clear();
  violations_.clear();
  forgetVolumes();
}

// Every open device is ticked by the same frames before now_ moves, so header starts noted during
// the ticks count from the old now_. The clock mutex keeps a device from leaving in mid-tick.
void VirtualAudio::advance(uint64_t frames) {
  std::lock_guard clock(clockMutex());
  const std::vector<VirtualDevice*> devices = openDevices();
  for (VirtualDevice* d : devices) d->tick(frames);
  std::lock_guard lock(mutex_);
  now_ += frames;
}

void VirtualAudio::pump() { mainloop::runPending(); }

uint64_t VirtualAudio::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void VirtualAudio::setDevices(std::vector<std::string> names) {
  std::lock_guard lock(mutex_);
  names_ = std::move(names);
}

void VirtualAudio::refuseRate(uint32_t rate) {
  std::lock_guard lock(mutex_);
  refusedRates_.insert(rate);
}

void VirtualAudio::refuseChannels(uint16_t channels) {
  std::lock_guard lock(mutex_);
  refusedChannels_.insert(channels);
}

void VirtualAudio::failOpensWith(int code) {
  std::lock_guard lock(mutex_);
  openFailure_ = code;
}

// k counts from the next write, so k = 1 fails the very next one. With k = 0 no write fails, since
// the count has already passed the armed value, and with writeCount_ at 0 it disarms.
void VirtualAudio::failWrite(size_t k, int code) {
  std::lock_guard lock(mutex_);
  failingWrite_ = writeCount_ + k;
  failingCode_ = code;
}

// Only the names in the current list get the volume, so call this after setDevices.
void VirtualAudio::setStartVolume(uint32_t volume) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < int(names_.size()); ++i) storeVolume(i, volume);
}

// The clock mutex keeps a device from being moved while it is ticked or destroyed.
void VirtualAudio::setPlayedCount(uint64_t bytes) {
  std::lock_guard clock(clockMutex());
  const std::vector<VirtualDevice*> devices = openDevices();
  for (VirtualDevice* d : devices) d->movePlayedCount(bytes);
}

void VirtualAudio::setRecordBytes(bool on) {
  std::lock_guard lock(mutex_);
  recordBytes_ = on;
}

std::vector<std::string> VirtualAudio::takeViolations() {
  std::lock_guard lock(mutex_);
  return std::exchange(violations_, {});
}

// Adds the gaps of closed devices to each open device's own count.
uint64_t VirtualAudio::starvedFrames() const {
  std::lock_guard clock(clockMutex());
  uint64_t total = 0;
  {
    std::lock_guard lock(mutex_);
    total = closedStarved_;
  }
  for (VirtualDevice* d : openDevices()) total += d->starvedFrames();
  return total;
}

std::vector<VirtualDevice*> VirtualAudio::openDevices() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// The last pointer in open_ is the most recent open that has not yet closed.
Device* VirtualAudio::openDevice() const {
  std::lock_guard lock(mutex_);
  return open_.empty() ? nullptr : open_.back();
}

int VirtualAudio::deviceCount() {
  std::lock_guard lock(mutex_);
  return int(names_.size());
}

// Every device reports 2 channels. An error from resolveDeviceId is returned as it is.
int VirtualAudio::deviceCaps(int id, DeviceCaps& caps) {
  std::lock_guard lock(mutex_);
  int index = 0;
  if (const int error = resolveDeviceId(id, int(names_.size()), 0, index)) return error;
  caps.name = capsName(id, names_[size_t(index)]);
  caps.channels = 2;
  return kNoError;
}

// Checks run in this order: the device id, an injected open failure, the format, refused rates or
// channels, then the same index already open (kAllocated). So an unknown id wins over an injected
// failure, and an injected failure wins over a bad format.
int VirtualAudio::open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
                       std::unique_ptr<Device>& device) {
  std::lock_guard lock(mutex_);
  int index = 0;
  if (const int error = resolveDeviceId(id, int(names_.size()), 0, index)) return error;
  if (openFailure_ != kNoError) return openFailure_;
  if (const int error = checkFormat(format)) return error;
  if (refusedRates_.count(format.rate) || refusedChannels_.count(format.channels))
    return kBadFormat;
  for (VirtualDevice* d : open_)
    if (d->index() == index) return kAllocated;
  if (!realTime_) opens_.push_back({id, format});
  // The device holds a reference to this instance and is added to open_ only here; it removes
  // itself in its destructor.
  auto made = std::make_unique<VirtualDevice>(*this, index, format, std::move(sink));
  open_.push_back(made.get());
  device = std::move(made);
  if (realTime_ && !clockRunning_) {
    clockRunning_ = true;
    // Once started, the thread runs until the destructor's stopClock; clear() does not stop it.
    clock_ = std::thread([this] { runClock(); });
  }
  return kNoError;
}

// The clock mutex comes before mutex_, the same order that runClock and advance use, so a tick
// already under way finishes before the device leaves.
void VirtualAudio::deviceGone(VirtualDevice* device) {
  std::lock_guard clock(clockMutex());
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), device), open_.end());
}

// Plays every open device as far as real time has gone, every 10 ms.
void VirtualAudio::runClock() {
  using namespace std::chrono;
  for (;;) {
    // The sleep happens outside both locks, so opens and tests are not held up; stopClock may wait
    // up to one sleep.
    std::this_thread::sleep_for(milliseconds(10));
    std::lock_guard clock(clockMutex());
    {
      std::lock_guard lock(mutex_);
      // clockRunning_ is read under mutex_ because stopClock clears it from another thread.
      if (!clockRunning_) return;
    }
    const std::vector<VirtualDevice*> devices = openDevices();
    const auto t = steady_clock::now();
    for (VirtualDevice* d : devices) {
      const auto ns = duration_cast<nanoseconds>(t - d->openedAt).count();
      // Frames due since the open, counted from whole microseconds: 25 ms at 44100 Hz gives 25000
      // * 44100 / 1000000 = 1102 frames. Counting from openedAt each time keeps rounding from
      // building up over ticks.
      const uint64_t due = uint64_t(ns) / 1000 * d->format().rate / 1000000;
      if (due > d->ticked) d->tick(due - d->ticked);
      // ticked never goes backwards.
      d->ticked = std::max(d->ticked, due);
    }
  }
}

// The flag is cleared under mutex_, but the join happens outside it, because runClock takes mutex_
// before it can return.
void VirtualAudio::stopClock() {
  {
    std::lock_guard lock(mutex_);
    clockRunning_ = false;
  }
  if (clock_.joinable()) clock_.join();
}

}  // namespace platform::waveout
