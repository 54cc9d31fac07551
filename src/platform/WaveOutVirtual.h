#pragma once
// The virtual wave-out device: it plays against a clock in frames and records what it
// was given and what it played, so tests check looping byte for byte. Tests move the
// clock by hand (advance, pump); the program without sound runs it in real time from a
// thread of its own. It can be told to refuse formats, fail opens and writes, offer a
// given device list and start at a given volume or played count. Misuse of a header it
// still holds is recorded as a violation.

#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/WaveOut.h"

namespace platform::waveout {

class VirtualDevice;

class VirtualAudio final : public Backend {
 public:
  static constexpr uint64_t kNotStarted = std::numeric_limits<uint64_t>::max();

  struct WriteRecord {
    const Header* header;
    uint32_t length;
    uint64_t writtenAt;  // clock, in frames
    uint64_t startedAt;  // first frame played; kNotStarted until then
    std::vector<uint8_t> bytes;  // the contents when written
  };
  struct ResetRecord {
    uint64_t at;
    uint64_t position;  // bytes played by then
  };
  struct VolumeRecord {
    uint64_t at;
    uint32_t volume;
  };
  struct OpenRecord {
    int id;
    Format format;
  };

  // The instance the tests drive: installs it as the backend on a manual clock, with
  // one device and nothing recorded or injected.
  static VirtualAudio& manual();
  // The instance BRACKENLOOP_AUDIO=virtual chooses: its clock follows real time.
  static VirtualAudio& realTime();

  // Back to one device named "Virtual Output", no injections, no records, clock 0.
  void clear();

  // ---- Clock (manual mode) ----
  void advance(uint64_t frames);
  // Delivers posted notices as the event loop would.
  static void pump();
  uint64_t now() const;

  // ---- Injections ----
  void setDevices(std::vector<std::string> names);
  void refuseRate(uint32_t rate);
  void refuseChannels(uint16_t channels);
  void failOpensWith(int code);  // 0 clears
  void failWrite(size_t k, int code);  // the k-th write from now, counting from 1
  void setStartVolume(uint32_t volume);
  // The position of every open device becomes `bytes`, as if they had been played.
  void setPlayedCount(uint64_t bytes);
  // Off: contents and the played stream are not kept (long benchmarks).
  void setRecordBytes(bool on);

  // ---- Records ----
  const std::vector<WriteRecord>& writes() const { return writes_; }
  const std::vector<uint8_t>& played() const { return played_; }
  const std::vector<ResetRecord>& resets() const { return resets_; }
  const std::vector<VolumeRecord>& volumes() const { return volumes_; }
  const std::vector<OpenRecord>& opens() const { return opens_; }
  const std::vector<std::string>& violations() const { return violations_; }
  std::vector<std::string> takeViolations();
  // Gaps of the devices open now and of those closed since clear().
  uint64_t starvedFrames() const;
  // The device opened last, while it is open; nullptr otherwise.
  Device* openDevice() const;

  // ---- Backend ----
  int deviceCount() override;
  int deviceCaps(int id, DeviceCaps& caps) override;
  int open(int id, const Format& format, std::weak_ptr<DoneSink> sink,
           std::unique_ptr<Device>& device) override;

  ~VirtualAudio() override;

 private:
  friend class VirtualDevice;
  explicit VirtualAudio(bool realTime);
  void deviceGone(VirtualDevice* device);
  std::vector<VirtualDevice*> openDevices() const;
  void runClock();
  void stopClock();

  const bool realTime_;
  mutable std::recursive_mutex mutex_;
  std::vector<std::string> names_;
  std::set<uint32_t> refusedRates_;
  std::set<uint16_t> refusedChannels_;
  int openFailure_ = 0;
  size_t writeCount_ = 0;
  size_t failingWrite_ = 0;
  int failingCode_ = 0;
  bool recordBytes_ = true;
  uint64_t now_ = 0;
  uint64_t closedStarved_ = 0;
  std::vector<VirtualDevice*> open_;
  std::vector<WriteRecord> writes_;
  std::vector<uint8_t> played_;
  std::vector<ResetRecord> resets_;
  std::vector<VolumeRecord> volumes_;
  std::vector<OpenRecord> opens_;
  std::vector<std::string> violations_;
  std::thread clock_;
  bool clockRunning_ = false;
};

}  // namespace platform::waveout
