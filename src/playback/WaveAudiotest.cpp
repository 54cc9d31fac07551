#include "playback/WaveAudiotest.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/Bytes.h"
#include "platform/Dialogs.h"
#include "playback/PreviewFile.h"
#include "playback/PreviewFormat.h"

namespace playback {

namespace wo = platform::waveout;

namespace {
int nextSlot(int i) { return i == twabeAudio::kRing ? 1 : i + 1; }

void swapWords(uint8_t* data, int64_t n) {
  for (int64_t i = 0; i + 1 < n; i += 2) std::swap(data[i], data[i + 1]);
}
}  // namespace

void NoticeWindow::waveDone(wo::Header*) {
  // The oldest queued header is assumed; the one named is not needed.
  try {
    owner_.WaveOutDone();
  } catch (const std::exception&) {
  }
}

twabeAudio::twabeAudio() : WindowHandle(std::make_shared<NoticeWindow>(*this)) {}

twabeAudio::~twabeAudio() {
  Close();
  WaveOut.reset();
  for (int i = 1; i <= kRing; ++i) freeBlock(i);
  WindowHandle.reset();
}

// ---- Properties ----------------------------------------------------------------------

void twabeAudio::setDeviceID(int32_t id) {
  deviceId_ = id;
  productName_ = deviceName(id);
}

std::string twabeAudio::deviceName(int32_t id) {
  wo::DeviceCaps caps;
  return wo::deviceCaps(id, caps) == wo::kNoError ? caps.name : std::string();
}

void twabeAudio::setProductName(const std::string& name) {
  if (Loading) return;
  const int count = wo::deviceCount();
  for (int id = -1; id < count; ++id) {
    wo::DeviceCaps caps;
    if (wo::deviceCaps(id, caps) != wo::kNoError || caps.name != name) continue;
    productName_ = name;
    deviceId_ = id;
    return;
  }
}

// ---- Settings as the player uses them -------------------------------------------------

// One buffer is never gapless, so it acts as two.
int twabeAudio::bufferCount() const { return std::clamp<int>(BufferCount, 2, kRing); }
int twabeAudio::bufferSeconds() const { return std::clamp<int>(BufferSeconds, 1, 10); }

const platform::SampleSource* twabeAudio::source() const {
  if (FileMode) return FileStream.get();
  return Stream;
}

// ---- Device ---------------------------------------------------------------------------

int32_t twabeAudio::Open() {
  if (DeviceOpen) return 0;
  WaveFormat = wo::Format{Channels, Rate, 16};
  const int code = wo::open(deviceId_, WaveFormat, WindowHandle, WaveOut);
  if (code != wo::kNoError) {
    const std::string text =
        code == wo::kBadFormat
            ? "Soundcard cannot cope with playback rate of sample;\r\n"
              "Try selecting the Microsoft Sound Mapper device in options."
            : wo::errorText(code);
    platform::messageBox(platform::BoxIcon::None, text, {platform::BoxButton::Ok},
                         "Error Opening Wave Output Device:#" + std::to_string(code));
    return code;
  }
  DeviceOpen = 1;
  WaveOut->getVolume(SavedVolume);
  PositionTime.type = PositionRecord::kTimeBytes;
  return 0;
}

// The bookkeeping of Stop: whatever the device still returns belongs to a stopped play.
void twabeAudio::stopBookkeeping() {
  SwallowCount += BuffersQueued;
  BuffersQueued = 0;
  Playing = OneShot = StreamLoop = RingLoop = FileMode = 0;
  FileStream.reset();
}

void twabeAudio::freeBlock(int i) {
  WaveBuffers[size_t(i - 1)].reset();
  WaveBufferSizes[size_t(i - 1)] = 0;
  filledThisPlay_[size_t(i - 1)] = false;
  header(i).data = nullptr;
  header(i).length = 0;
}

int32_t twabeAudio::Close() {
  stopBookkeeping();
  SetChannelVolume(4);
  if (WaveOut) WaveOut->reset();
  for (int i = 1; i <= HeadersInUse; ++i)
    if (WaveBufferSizes[size_t(i - 1)] != 0) freeBlock(i);
  spare_.reset();
  spareSize_ = 0;
  if (!DeviceOpen) return 0;
  SetChannelVolume(4);
  if (WaveOut->close() == wo::kNoError) {
    WaveOut.reset();
    DeviceOpen = 0;
  }
  return 0;
}

bool twabeAudio::Stop() {
  try {
    if (!NoResetOnStop && WaveOut) WaveOut->reset();
    if (WaveOut)
      for (wo::Header& h : WaveHeaders)
        if (h.prepared() && !h.queued()) WaveOut->unprepare(h);
    if (FileMode) {
      FileStream.reset();
      Close();
    }
    SwallowCount += BuffersQueued;
    BuffersQueued = 0;
    OneShot = 0;
    PositionTime.bytes = 0;
    ReadPos = 0;
    Playing = StreamLoop = FileMode = RingLoop = 0;
  } catch (const std::exception&) {
  }
  return true;
}

uint64_t twabeAudio::GetPosition() {
  uint64_t bytes = 0;
  if (WaveOut && WaveOut->position(bytes) == wo::kNoError) PositionTime.bytes = bytes;
  return PositionTime.bytes;
}

int32_t twabeAudio::SetChannelVolume(uint8_t Mode) {
  if (!DeviceOpen || !WaveOut) return 0;
  uint32_t volume = 0;
  WaveOut->getVolume(volume);
  const uint32_t louder = std::max(volume & 0xFFFF, volume >> 16);
  switch (Mode) {
    case 1: WaveOut->setVolume(louder << 16); break;
    case 2: WaveOut->setVolume(louder); break;
    case 3: WaveOut->setVolume(louder | louder << 16); break;
    case 4: WaveOut->setVolume(SavedVolume); break;
    default: break;
  }
  return 0;
}

// ---- Filling the ring -----------------------------------------------------------------

// Blocks grow to hold n bytes plus 16 and never shrink.
void twabeAudio::growBlock(int i, int64_t n) {
  const size_t slot = size_t(i - 1);
  if (WaveBufferSizes[slot] >= n + 16) return;
  WaveBuffers[slot].reset();
  WaveBufferSizes[slot] = 0;
  WaveBuffers[slot] = std::make_unique<uint8_t[]>(size_t(n + 16));
  WaveBufferSizes[slot] = uint32_t(n + 16);
}

void twabeAudio::readPlain(uint8_t* dst, int64_t n, int64_t pos) const {
  const platform::SampleSource* src = source();
  if (src)
    src->readAt(pos, dst, n);
  else
    std::memset(dst, 0, size_t(n));
}

// n bytes of the repeating range from pos (offset bytes into the pass), wrapping to the
// range's start with no gap. A short read leaves zeros but still moves on.
void twabeAudio::readRing(uint8_t* dst, int64_t n, int64_t& pos, int64_t& offset) const {
  int64_t done = 0;
  while (done < n) {
    const int64_t take = std::min(RangeLength - offset, n - done);
    readPlain(dst + done, take, pos);
    done += take;
    pos += take;
    offset += take;
    if (offset >= RangeLength) {
      pos = RangeStart;
      offset = 0;
    }
  }
}

// Fills block i with the next n bytes of the play.
void twabeAudio::fillBlock(int i, int64_t n) {
  growBlock(i, n);
  const size_t slot = size_t(i - 1);
  BufferStarts[slot] = ReadPos;
  BufferRangeOffsets[slot] = RangeOffset;
  filled_[slot] = n;
  filledThisPlay_[slot] = true;
  uint8_t* dst = block(i);
  if (RingLoop) {
    readRing(dst, n, ReadPos, RangeOffset);
  } else {
    readPlain(dst, n, ReadPos);
    ReadPos += n;
    RangeOffset += n;
  }
  if (FileMode && aiff_) swapWords(dst, n);
  header(i).data = dst;
  header(i).length = uint32_t(n);
}

void twabeAudio::queue(int i) {
  if (!WaveOut) return;
  wo::Header& h = header(i);
  WaveOut->prepare(h);
  if (WaveOut->write(h) == wo::kNoError) ++BuffersQueued;
}

void twabeAudio::queueAll(int n) {
  if (!DeviceOpen) return;
  for (int i = 1; i <= n; ++i) queue(i);
}

// Steps shared by range and file plays; returns the number of buffers to fill.
int twabeAudio::beginPlay(int64_t start, int64_t length) {
  PositionTime.bytes = 0;
  RingLoop = OneShot = 0;
  BuffersQueued = 0;
  int n = bufferCount();
  NextHeader = uint8_t(n);
  OldestHeader = 1;
  // Never 0, whatever the owner set: the mode choice divides by it.
  ChunkBytes = int64_t(std::max<uint8_t>(Channels, 1)) * std::max<uint32_t>(Rate, 1) * 2 *
               bufferSeconds();
  RangeOffset = 0;
  ReadPos = start;
  RangeStart = start;
  RangeLength = length;
  filledThisPlay_.fill(false);
  if (length < n * ChunkBytes) n = int(length / ChunkBytes) + 1;
  if (WaveOut) WaveOut->reset();
  return n;
}

// Fills the first buffers in one of three modes; returns how many were filled.
int twabeAudio::fill(int n, int64_t length, bool loop) {
  const int64_t chunk = ChunkBytes;
  if (n * chunk < length) {
    for (int i = 1; i <= n; ++i) fillBlock(i, chunk);
    StreamLoop = loop;
    return n;
  }
  StreamLoop = 0;
  if (loop) {
    RingLoop = 1;
    n = bufferCount();
    for (int i = 1; i <= n; ++i) fillBlock(i, chunk);
    return n;
  }
  OneShot = 1;
  for (int i = 1; i < n; ++i) fillBlock(i, chunk);
  fillBlock(n, length - (n - 1) * chunk);
  return n;
}

// ---- Plays ----------------------------------------------------------------------------

int32_t twabeAudio::PlayRange(int64_t Start, int64_t Length, bool Loop) {
  if (Playing) Stop();
  Length = std::max<int64_t>(Length, 0);
  FileMode = 0;
  FileStream.reset();
  int n = beginPlay(Start, Length);
  // A loop of less than one frame would repeat nothing forever.
  if (Loop && Length < frameBytes() && n * ChunkBytes >= Length) {
    Playing = 0;
    return 0;
  }
  n = fill(n, Length, Loop);
  HeadersInUse = uint8_t(n);
  queueAll(n);
  Playing = 1;
  return 0;
}

int16_t twabeAudio::PlayFile(const std::string& FileName) {
  PreviewFormat format;
  if (!readPreviewFormat(FileName, format)) return 1;
  if (format.channels < 1 || format.channels > 2 || format.rate == 0) return 1;
  if (Playing) Stop();
  std::unique_ptr<PreviewFile> file = PreviewFile::open(FileName);
  if (!file) return 1;
  // A data chunk that claims more than the file holds plays only what is there.
  const int64_t length =
      std::clamp<int64_t>(file->size() - format.dataOffset, 0, format.dataSize);
  // The file's format, on a device opened afresh for it.
  Close();
  Channels = uint8_t(format.channels);
  Rate = format.rate;
  FileStream = std::move(file);
  FileMode = 1;
  aiff_ = format.aiff;
  Open();
  int n = beginPlay(format.dataOffset, length);
  n = fill(n, length, false);
  HeadersInUse = uint8_t(n);
  queueAll(n);
  Playing = 1;
  return DeviceOpen ? 0 : 1;
}

// The natural end of a file play lets the file go and closes the device, as Stop does.
void twabeAudio::endFilePlay() {
  FileStream.reset();
  Close();
}

void twabeAudio::WaveOutDone() {
  if (SwallowCount > 0) {
    --SwallowCount;
    return;
  }
  if (BuffersQueued > 0) --BuffersQueued;
  if (BuffersQueued == 0 && !StreamLoop) {
    Playing = 0;
    if (FileMode)
      endFilePlay();
    else
      PositionTime.bytes = 0;
    if (OnWaveoutput) OnWaveoutput(this);
    return;
  }
  if (OneShot || RangeOffset >= RangeLength) return;

  if (WaveOut) WaveOut->unprepare(header(OldestHeader));
  OldestHeader = uint8_t(nextSlot(OldestHeader));
  NextHeader = uint8_t(nextSlot(NextHeader));
  const int64_t n = RingLoop ? ChunkBytes : std::min(ChunkBytes, RangeLength - RangeOffset);
  fillBlock(NextHeader, n);
  queue(NextHeader);
  if (RangeOffset >= RangeLength && StreamLoop) {
    RangeOffset = 0;
    ReadPos = RangeStart;
  }
}

// Re-reads what the current play put in its blocks, each into the spare block, which
// then takes its place under the device's lock: the blocks still queued play the changed
// sample, and the device's audio thread never waits behind a read.
int32_t twabeAudio::Reload() {
  if (!Playing || FileMode) return 0;
  for (int i = 1; i <= kRing; ++i) {
    const size_t slot = size_t(i - 1);
    if (!filledThisPlay_[slot] || !WaveBuffers[slot]) continue;
    if (spareSize_ < WaveBufferSizes[slot]) {
      spare_.reset();
      spareSize_ = 0;
      spare_ = std::make_unique<uint8_t[]>(WaveBufferSizes[slot]);
      spareSize_ = WaveBufferSizes[slot];
    }
    int64_t pos = BufferStarts[slot];
    int64_t offset = BufferRangeOffsets[slot];
    if (RingLoop)
      readRing(spare_.get(), filled_[slot], pos, offset);
    else
      readPlain(spare_.get(), filled_[slot], pos);
    std::unique_lock<std::mutex> lock;
    if (WaveOut) lock = std::unique_lock(WaveOut->dataLock());
    std::swap(WaveBuffers[slot], spare_);
    std::swap(WaveBufferSizes[slot], spareSize_);
    header(i).data = block(i);
  }
  return 0;
}

}  // namespace playback
