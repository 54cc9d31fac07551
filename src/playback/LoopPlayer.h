#pragma once
// The loop player behind the editor's player interface: the main window's one
// twabeAudio, waveAudio1. The editor writes DeviceID and the buffer settings as plain
// values; they reach waveAudio1 when it next opens or plays.

#include <cstdint>

#include "editor/Player.h"
#include "playback/WaveAudiotest.h"

namespace playback {

class LoopPlayer final : public editor::Player {
 public:
  LoopPlayer();

  // Playback devices the backend can really open.
  int deviceCount() const override;
  std::string ProductName() override;
  void setStream(platform::MemoryStream* stream) override;
  void setFormat(unsigned rate, unsigned channels) override;
  // A failure shows the player's box and leaves the device closed.
  void Open() override;
  bool isOpen() const override { return waveAudio1.DeviceOpen != 0; }
  void PlayRange(int64_t start, int64_t length, bool loop) override;
  int16_t PlayFile(const std::string& FileName) override;
  void Stop() override;
  void Reload() override { waveAudio1.Reload(); }
  void Close() override;
  void SetChannelVolume(int mode) override;
  void setNoResetOnStop(bool on) override { waveAudio1.NoResetOnStop = on ? 1 : 0; }
  uint64_t GetPosition() override { return waveAudio1.GetPosition(); }
  void setOnWaveoutput(std::function<void()> handler) override;

  twabeAudio waveAudio1;

 private:
  void takeDeviceID();
  void takeBufferSettings();
};

}  // namespace playback
