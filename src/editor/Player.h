#pragma once
// What the main window needs of the loop player. The
// player's work library is higher than the editor's, so the editor owns this interface
// and the program installs the player (playback::LoopPlayer); tests may use a stand-in
// that records the calls.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/MemoryStream.h"

namespace editor {

class Player {
 public:
  virtual ~Player() = default;

  // Wave-out devices the system reports.
  virtual int deviceCount() const = 0;

  // -1 is the wave mapper; an index otherwise, range-checked at open.
  int32_t DeviceID = 0;
  uint8_t BufferSeconds = 4;
  uint8_t BufferCount = 6;
  // The name of device DeviceID as the system reports it; empty when it has none.
  virtual std::string ProductName() = 0;

  // The sample it plays; stays owned by the caller.
  virtual void setStream(platform::MemoryStream* stream) = 0;
  virtual void setFormat(unsigned rate, unsigned channels) = 0;
  virtual void Open() = 0;
  virtual bool isOpen() const = 0;
  // length bytes of the stream from byte start, as every play command passes them.
  virtual void PlayRange(int64_t start, int64_t length, bool loop) = 0;
  // A preview of a WAV or AIFF file read from disk, on the device opened afresh with the
  // file's format; 0 when it started. The stream stays set for the next range play.
  virtual int16_t PlayFile(const std::string& FileName) = 0;
  virtual void Stop() = 0;
  // The queued buffers read again from the stream, so a playing loop goes on with bytes
  // edited in place; nothing while nothing plays.
  virtual void Reload() = 0;
  virtual void Close() = 0;
  // 3: both channels get the player's volume; 4: the device gets back the volume it had
  // when the player opened it. Nothing while the device is closed.
  virtual void SetChannelVolume(int mode) = 0;

  // Stop leaves the device unreset (a segment play lets its sound end by itself).
  virtual void setNoResetOnStop(bool on) = 0;
  // Bytes played since the current play began; it keeps growing through loops.
  virtual uint64_t GetPosition() = 0;
  // Called on the main thread when a play without loop has played out.
  virtual void setOnWaveoutput(std::function<void()> handler) = 0;
};

}  // namespace editor
