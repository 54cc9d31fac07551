#pragma once
// The header queue both wave-out backends share: the checks of prepare, write and
// unprepare, the copy from the queued headers with the gain, the played count and the
// done notices, posted to the main thread in acceptance order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/WaveOut.h"

namespace platform::waveout {

class QueuedDevice : public Device {
 public:
  QueuedDevice(int index, const Format& format, std::weak_ptr<DoneSink> sink);

  int prepare(Header& header) override;
  int unprepare(Header& header) override;
  int write(Header& header) override;
  int reset() override;
  int close() override;
  int position(uint64_t& bytes) override;
  int getVolume(uint32_t& volume) override;
  int setVolume(uint32_t volume) override;
  uint64_t starvedFrames() override;
  std::mutex& dataLock() override { return mutex_; }

  int index() const { return index_; }
  const Format& format() const { return format_; }

 protected:
  // The audio side: fills `frames` frames of `outChannels` channels from the queue
  // (silence where it has nothing) and returns the header frames handed over.
  size_t render(int16_t* out, size_t frames, unsigned outChannels);
  struct Progress {
    uint64_t handed = 0;        // header bytes handed over since open or reset
    uint64_t silentFrames = 0;  // silence sent since the last header frame
    uint64_t generation = 0;    // which play since open: a reset starts the next
  };
  // Header bytes up to `played` of the play `of` have been heard; posts the notices due.
  void markPlayed(uint64_t played, const Progress& of);

  Progress progress();
  // A device underflow while a header waits: the period counts as a gap.
  void addUnderflow(uint64_t frames);
  // Shifts the reported position (tests reach large counts without playing them).
  void setPlayedCount(uint64_t bytes);

  // Hooks, called with the queue lock held.
  virtual int admitWrite(const Header&) { return kNoError; }
  virtual void noteWrite(const Header&) {}
  virtual void noteViolation(const char* /*what*/, const Header&) {}
  virtual void noteHeaderStart(const Header&, size_t /*frameInPeriod*/) {}
  virtual void noteReset(uint64_t /*positionBefore*/) {}
  virtual void noteVolume(uint32_t /*volume*/) {}

  // The output itself, called without the queue lock.
  virtual void stopOutput() {}  // drops what the device holds
  virtual void startOutput() {}
  virtual void closeOutput() {}
  virtual void wrote() {}  // a write was accepted

  // Derived destructors call this first: reset and close unless already closed.
  void shutdown();
  // Every queued header's notice is posted in order and the counts start again at 0
  // (reset, or a stream that stopped by itself).
  void returnAll();

 private:
  struct Entry {
    Header* header = nullptr;
    uint64_t bytes = 0;  // whole frames only
    uint64_t end = 0;    // handed count at its last byte
  };
  static constexpr size_t kCapacity = 32;
  // Notices taken from the queue under its lock and posted once it is free: the audio
  // thread never waits behind the main loop's queue or an allocation.
  struct Notices {
    std::array<Header*, kCapacity> headers{};
    size_t count = 0;
  };

  int refuseHeld(const char* what, const Header& header);
  int admit(Header& header, Notices& due);
  Entry* firstUnhanded();
  void takeDue(Notices& due);
  void takeNotice(Entry& entry, Notices& due);
  void post(const Notices& due);
  void copyFrames(const uint8_t* src, int16_t* out, size_t frames, unsigned outChannels);

  const int index_;
  const Format format_;
  const std::weak_ptr<DoneSink> sink_;
  std::mutex mutex_;
  // Taken before mutex_ by whoever takes notices, so they are posted in the order taken;
  // never by the audio thread.
  std::mutex postOrder_;
  std::array<Entry, kCapacity> queue_{};
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t queuedEnd_ = 0;
  uint64_t handed_ = 0;
  uint64_t played_ = 0;
  uint64_t positionOffset_ = 0;
  uint64_t silentFrames_ = 0;
  uint64_t pendingGap_ = 0;
  uint64_t starved_ = 0;
  uint64_t generation_ = 0;
  bool anyHanded_ = false;
  bool closed_ = false;
  std::atomic<uint32_t> volume_;
};

}  // namespace platform::waveout
