#pragma once
// twabeAudio: the loop player. It plays a byte range of the sample once, streamed or as
// a gapless loop, and previews WAV and AIFF files from disk, through an 8-buffer ring on
// a wave-out device. The done notices arrive on the main thread and refill the ring
// there; there is no playback thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/SampleSource.h"
#include "platform/WaveOut.h"

namespace playback {

class PreviewFile;
class twabeAudio;

// Receives the device's done notices for its player (the hidden window). Notices still
// posted when the player is gone find no window and are dropped.
class NoticeWindow final : public platform::waveout::DoneSink {
 public:
  explicit NoticeWindow(twabeAudio& owner) : owner_(owner) {}
  void waveDone(platform::waveout::Header* header) override;

 private:
  twabeAudio& owner_;
};

struct PositionRecord {
  static constexpr uint32_t kTimeBytes = 4;
  uint32_t type = 0;
  uint64_t bytes = 0;
};

class twabeAudio {
 public:
  static constexpr int kRing = 8;

  twabeAudio();
  ~twabeAudio();
  twabeAudio(const twabeAudio&) = delete;
  twabeAudio& operator=(const twabeAudio&) = delete;

  // ---- Properties ----
  const std::string& ProductName() const { return productName_; }
  // Ignored while Loading; otherwise picks the device of that name, if any.
  void setProductName(const std::string& name);
  int32_t DeviceID() const { return deviceId_; }
  void setDeviceID(int32_t id);
  // What setDeviceID puts in ProductName for id.
  static std::string deviceName(int32_t id);
  std::function<void(twabeAudio* sender)> OnWaveoutput;
  bool Loading = false;

  // ---- Operations ----
  int32_t Open();
  int32_t Reload();
  int32_t Close();
  bool Stop();
  uint64_t GetPosition();
  int32_t SetChannelVolume(uint8_t Mode);
  int16_t PlayFile(const std::string& FileName);
  int32_t PlayRange(int64_t Start, int64_t Length, bool Loop);

  // The done handling of the hidden window.
  void WaveOutDone();

  // ---- Fields ----
  uint8_t NoResetOnStop = 0;
  int64_t RangeLength = 0;
  int32_t BuffersQueued = 0;
  uint8_t OneShot = 0;
  uint8_t FileMode = 0;
  uint8_t OldestHeader = 1;
  uint8_t NextHeader = 1;
  int64_t RangeStart = 0;
  uint8_t HeadersInUse = 0;
  int64_t RangeOffset = 0;
  uint8_t BufferSeconds = 4;
  uint8_t BufferCount = 6;
  int64_t ChunkBytes = 0;
  const platform::SampleSource* Stream = nullptr;  // not owned
  std::unique_ptr<PreviewFile> FileStream;
  int64_t ReadPos = 0;
  std::array<std::unique_ptr<uint8_t[]>, kRing> WaveBuffers;
  std::array<uint32_t, kRing> WaveBufferSizes{};
  std::array<int64_t, kRing> BufferStarts{};
  std::array<int64_t, kRing> BufferRangeOffsets{};
  int32_t SwallowCount = 0;
  std::unique_ptr<platform::waveout::Device> WaveOut;
  uint32_t SavedVolume = 0;
  platform::waveout::Format WaveFormat;
  std::array<platform::waveout::Header, kRing> WaveHeaders;
  PositionRecord PositionTime;
  uint8_t Channels = 1;
  uint8_t DeviceOpen = 0;
  uint8_t StreamLoop = 0;
  uint8_t RingLoop = 0;
  uint32_t Rate = 44100;
  std::shared_ptr<NoticeWindow> WindowHandle;
  uint8_t Playing = 0;

  // Ring slot i (1..8).
  platform::waveout::Header& header(int i) { return WaveHeaders[size_t(i - 1)]; }
  uint8_t* block(int i) { return WaveBuffers[size_t(i - 1)].get(); }

 private:
  int bufferCount() const;
  int bufferSeconds() const;
  int64_t frameBytes() const { return int64_t(Channels) * 2; }
  const platform::SampleSource* source() const;

  int beginPlay(int64_t start, int64_t length);
  int fill(int n, int64_t length, bool loop);
  void growBlock(int i, int64_t n);
  void fillBlock(int i, int64_t n);
  void readRing(uint8_t* dst, int64_t n, int64_t& pos, int64_t& offset) const;
  void readPlain(uint8_t* dst, int64_t n, int64_t pos) const;
  void queue(int i);
  void queueAll(int n);
  void endFilePlay();
  void stopBookkeeping();
  void freeBlock(int i);

  std::string productName_;
  int32_t deviceId_ = -1;
  // The blocks the current play filled, and with how many bytes.
  std::array<int64_t, kRing> filled_{};
  std::array<bool, kRing> filledThisPlay_{};
  // What Reload reads into before it takes a block's place (the block becomes the spare).
  std::unique_ptr<uint8_t[]> spare_;
  uint32_t spareSize_ = 0;
  bool aiff_ = false;
};

}  // namespace playback
