/*
 * Implements the header ring of up to 32 entries that both backends share, tracked by three byte
 * counts. queuedEnd_ marks the end of the last accepted header, handed_ what render has copied
 * out, and played_ what markPlayed reports heard. write admits headers on the caller's thread, and
 * render copies whole frames with gain on the audio thread. markPlayed, driven by the backend,
 * retires every header whose end is at or below played_. Retired headers are gathered under mutex_
 * and posted to the main thread after it is released, with postOrder_ held throughout so the posts
 * keep their taking order. A reset zeroes the counts and bumps generation_, so progress sampled
 * before it is ignored.
 */
#include "platform/WaveOutQueue.h"

#include <algorithm>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/MainLoop.h"

namespace platform::waveout {

namespace {
int16_t applyGain(int16_t sample, uint32_t gain) {
  // gain below 0xFFFF scales linearly. Example: 1000 at 0x8000 gives 1000 * 32768 / 65535 = 500.
  if (gain >= 0xFFFF) return sample;
  return int16_t(int32_t(sample) * int32_t(gain) / 0xFFFF);
}
}  // namespace

// The volume starts from the table, so the gain survives close and reopen.
QueuedDevice::QueuedDevice(int index, const Format& format, std::weak_ptr<DoneSink> sink)
    : index_(index), format_(format), sink_(std::move(sink)), volume_(storedVolume(index)) {}

// A header the device still holds is not the caller's to touch.
int QueuedDevice::refuseHeld(const char* what, const Header& header) {
  // A closed device answers kInvalidHandle before any header check.
  if (closed_) return kInvalidHandle;
  if (!header.queued()) return kNoError;
  noteViolation(what, header);
  return kStillPlaying;
}

int QueuedDevice::prepare(Header& header) {
  std::lock_guard lock(mutex_);
  if (const int refused = refuseHeld("prepare of a queued header", header)) return refused;
  // Preparing an already prepared header changes nothing.
  header.flags |= kPrepared;
  return kNoError;
}

int QueuedDevice::unprepare(Header& header) {
  std::lock_guard lock(mutex_);
  if (const int refused = refuseHeld("unprepare of a queued header", header)) return refused;
  header.flags &= ~uint32_t(kPrepared);
  return kNoError;
}

int QueuedDevice::write(Header& header) {
  int code = kNoError;
  {
    // postOrder_ comes before mutex_ and is held through post, so notices taken by two threads are
    // posted in the order taken.
    const std::lock_guard order(postOrder_);
    Notices due;
    {
      std::lock_guard lock(mutex_);
      code = admit(header, due);
    }
    post(due);
  }
  // wrote runs after both locks are released, since a backend may start its stream there.
  if (code == kNoError) wrote();
  return code;
}

int QueuedDevice::admit(Header& header, Notices& due) {
  if (const int refused = refuseHeld("write of a queued header", header)) return refused;
  if (!header.prepared()) return kUnprepared;
  // A null buffer is accepted only with length 0.
  if (!header.data && header.length > 0) return kInvalidParam;
  if (count_ == kCapacity) return kNoMemory;
  if (const int refused = admitWrite(header)) return refused;

  // A trailing partial frame is dropped. Example: stereo, 4 bytes a frame, length 10 gives 8. A
  // header shorter than one frame has 0 bytes, and takeDue can retire it at once.
  const uint64_t bytes = header.length - header.length % format_.frameBytes();
  // The header's range follows the previous one in handed bytes, so `end` is the handed count at
  // its last byte.
  queuedEnd_ = std::max(queuedEnd_, handed_) + bytes;
  queue_[(head_ + count_) % kCapacity] = Entry{&header, bytes, queuedEnd_};
  ++count_;
  // Assigning clears kDone left from an earlier play.
  header.flags = kPrepared | kInQueue;
  noteWrite(header);
  takeDue(due);
  return kNoError;
}

int QueuedDevice::reset() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kInvalidHandle;
  }
  // Output stops before the headers are returned, so the audio thread no longer reads them. It
  // restarts only once the counts are back at 0.
  stopOutput();
  returnAll();
  startOutput();
  return kNoError;
}

void QueuedDevice::returnAll() {
  const std::lock_guard order(postOrder_);
  Notices due;
  {
    std::lock_guard lock(mutex_);
    noteReset(played_ + positionOffset_);
    while (count_ > 0) takeNotice(queue_[head_], due);
    head_ = 0;
    queuedEnd_ = handed_ = played_ = positionOffset_ = 0;
    silentFrames_ = pendingGap_ = 0;
    anyHanded_ = false;
    // A Progress taken before this point no longer matches generation_, so its markPlayed is
    // dropped.
    ++generation_;
  }
  post(due);
}

int QueuedDevice::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kInvalidHandle;
    // Queued headers must be returned by reset before close succeeds.
    if (count_ > 0) return kStillPlaying;
    closed_ = true;
  }
  closeOutput();
  return kNoError;
}

void QueuedDevice::shutdown() {
  // reset fails only on a closed device, which then needs no close.
  if (reset() != kNoError) return;
  close();
}

int QueuedDevice::position(uint64_t& bytes) {
  std::lock_guard lock(mutex_);
  if (closed_) return kInvalidHandle;
  bytes = played_ + positionOffset_;
  return kNoError;
}

int QueuedDevice::getVolume(uint32_t& volume) {
  std::lock_guard lock(mutex_);
  if (closed_) return kInvalidHandle;
  volume = volume_;
  return kNoError;
}

int QueuedDevice::setVolume(uint32_t volume) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return kInvalidHandle;
    volume_ = volume;
    noteVolume(volume);
  }
  // The table may allocate: not while the audio thread could wait for the lock.
  storeVolume(index_, volume);
  return kNoError;
}

uint64_t QueuedDevice::starvedFrames() {
  std::lock_guard lock(mutex_);
  return starved_;
}

QueuedDevice::Progress QueuedDevice::progress() {
  std::lock_guard lock(mutex_);
  return {handed_, silentFrames_, generation_};
}

void QueuedDevice::addUnderflow(uint64_t frames) {
  std::lock_guard lock(mutex_);
  // An underflow counts only after something was handed and while a header still waits to be
  // handed.
  if (anyHanded_ && firstUnhanded()) starved_ += frames;
}

void QueuedDevice::setPlayedCount(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  // Unsigned wrap is harmless: played_ + (bytes - played_) is bytes modulo 2^64, so position()
  // reports exactly `bytes`.
  positionOffset_ = bytes - played_;
}

QueuedDevice::Entry* QueuedDevice::firstUnhanded() {
  for (size_t i = 0; i < count_; ++i) {
    Entry& e = queue_[(head_ + i) % kCapacity];
    // A zero-byte entry ends where it starts, never above handed_, so it is skipped rather than
    // looped on.
    if (e.end > handed_) return &e;
  }
  return nullptr;
}

void QueuedDevice::copyFrames(const uint8_t* src, int16_t* out, size_t frames,
                              unsigned outChannels) {
  // Read once, so every frame of one call uses the same gain.
  const uint32_t volume = volume_;
  const uint32_t left = volume & 0xFFFF;
  const uint32_t right = volume >> 16;
  const unsigned inChannels = format_.channels;
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* in = src + f * inChannels * 2;
    int16_t* o = out + f * outChannels;
    const int16_t l = applyGain(int16_t(readLE16(in)), left);
    // A mono source is copied into both output channels when the output is stereo.
    const int16_t r = inChannels == 2 ? applyGain(int16_t(readLE16(in + 2)), right) : l;
    o[0] = l;
    if (outChannels > 1) o[1] = r;
  }
}

size_t QueuedDevice::render(int16_t* out, size_t frames, unsigned outChannels) {
  std::lock_guard lock(mutex_);
  const uint32_t frameBytes = format_.frameBytes();
  size_t done = 0;
  while (done < frames) {
    Entry* e = firstUnhanded();
    if (!e) break;
    // The entry starts at end - bytes. Example: end 4000, bytes 4000, handed 1000 gives offset
    // 1000.
    const uint64_t offset = handed_ - (e->end - e->bytes);
    if (offset == 0) {
      // Silence between two headers counts as starved when the next header starts. Silence before
      // the first header does not count.
      if (anyHanded_) starved_ += pendingGap_;
      pendingGap_ = 0;
      noteHeaderStart(*e->header, done);
    }
    // Only whole frames are taken, bounded by what the period still needs.
    const size_t take = size_t(std::min<uint64_t>(frames - done, (e->bytes - offset) / frameBytes));
    copyFrames(e->header->data + offset, out + done * outChannels, take, outChannels);
    handed_ += uint64_t(take) * frameBytes;
    done += take;
    anyHanded_ = true;
    silentFrames_ = 0;
  }
  const size_t silent = frames - done;
  if (silent > 0) {
    // The rest of the period is filled with silence, counted from the last header frame.
    std::memset(out + done * outChannels, 0, silent * outChannels * sizeof(int16_t));
    silentFrames_ += silent;
    if (anyHanded_) pendingGap_ += silent;
  }
  return done;
}

void QueuedDevice::markPlayed(uint64_t played, const Progress& of) {
  const std::lock_guard order(postOrder_);
  Notices due;
  {
    std::lock_guard lock(mutex_);
    if (of.generation != generation_) return;
    // played_ never moves back and never passes what was actually handed.
    played_ = std::max(played_, std::min(played, handed_));
    takeDue(due);
  }
  post(due);
}

void QueuedDevice::takeDue(Notices& due) {
  while (count_ > 0 && queue_[head_].end <= played_) takeNotice(queue_[head_], due);
}

void QueuedDevice::takeNotice(Entry& entry, Notices& due) {
  Header* header = entry.header;
  // kPrepared is kept, kInQueue is dropped and kDone is set, so the caller may unprepare or write
  // it again.
  header->flags = (header->flags & kPrepared) | kDone;
  head_ = (head_ + 1) % kCapacity;
  --count_;
  // A Notices holds kCapacity headers, the ring's size, so one batch cannot outgrow it.
  due.headers[due.count++] = header;
}

void QueuedDevice::post(const Notices& due) {
  for (size_t i = 0; i < due.count; ++i)
    mainloop::post([sink = sink_, header = due.headers[i]] {
      if (auto s = sink.lock()) s->waveDone(header);
    });
}

}  // namespace platform::waveout
