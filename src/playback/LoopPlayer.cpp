#include "playback/LoopPlayer.h"

#include "platform/WaveOut.h"

namespace playback {

LoopPlayer::LoopPlayer() { waveAudio1.setDeviceID(DeviceID); }

int LoopPlayer::deviceCount() const { return platform::waveout::deviceCount(); }

std::string LoopPlayer::ProductName() {
  // An open device keeps its own; another one's name is read as setDeviceID reads it.
  if (!waveAudio1.DeviceOpen && waveAudio1.DeviceID() != DeviceID)
    waveAudio1.setDeviceID(DeviceID);
  if (waveAudio1.DeviceID() == DeviceID) return waveAudio1.ProductName();
  return twabeAudio::deviceName(DeviceID);
}

void LoopPlayer::setStream(platform::MemoryStream* stream) { waveAudio1.Stream = stream; }

void LoopPlayer::setFormat(unsigned rate, unsigned channels) {
  waveAudio1.Rate = rate;
  // Anything but mono or stereo is refused at open, never narrowed into one of them.
  waveAudio1.Channels = channels <= 2 ? uint8_t(channels) : 0;
}

void LoopPlayer::takeDeviceID() {
  // The device is read when it opens; an open device keeps the one it has.
  if (!waveAudio1.DeviceOpen && waveAudio1.DeviceID() != DeviceID)
    waveAudio1.setDeviceID(DeviceID);
}

void LoopPlayer::takeBufferSettings() {
  waveAudio1.BufferSeconds = BufferSeconds;
  waveAudio1.BufferCount = BufferCount;
}

void LoopPlayer::Open() {
  takeDeviceID();
  waveAudio1.Open();
}

void LoopPlayer::PlayRange(int64_t start, int64_t length, bool loop) {
  takeBufferSettings();
  waveAudio1.PlayRange(start, length, loop);
}

int16_t LoopPlayer::PlayFile(const std::string& FileName) {
  takeBufferSettings();
  // Callers close the device first, so the preview's open takes the chosen one.
  takeDeviceID();
  return waveAudio1.PlayFile(FileName);
}

void LoopPlayer::Stop() { waveAudio1.Stop(); }

void LoopPlayer::Close() { waveAudio1.Close(); }

void LoopPlayer::SetChannelVolume(int mode) {
  // Modes outside a byte would wrap onto a real one.
  if (mode < 0 || mode > 255) return;
  waveAudio1.SetChannelVolume(uint8_t(mode));
}

void LoopPlayer::setOnWaveoutput(std::function<void()> handler) {
  if (!handler) {
    waveAudio1.OnWaveoutput = nullptr;
    return;
  }
  waveAudio1.OnWaveoutput = [handler = std::move(handler)](twabeAudio*) { handler(); };
}

}  // namespace playback
