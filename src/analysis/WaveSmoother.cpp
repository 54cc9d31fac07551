/*
 * Computes the smoothed output length and delivers one pass of 16-bit samples block by block.
 * Prepare copies the public fields into plan_. When smoothing is on, it finds each channel's
 * loudest source sample in the tail and splits the output into plain, cross and fade units.
 * NextBlock renders the whole units that cover the bytes due and encodes them in the output byte
 * order. render hands each overlapping piece to copyRun, which reads the source at absolute
 * offsets into scratch_ and writes forwards or backwards, with an optional linear gain. position_
 * is the only state carried between blocks, so SkipTo may move it after Prepare.
 */
#include "analysis/WaveSmoother.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Rounding.h"

namespace analysis {

// The program's single instance, claimed by setting Busy before its fields are filled in.
TWaveSmoother WaveSmoother;

namespace {

// Products in IEEE double, in the order written, then rounded halves to even.
int64_t tailBytes(int64_t length) {
  // T is 23 % of the length, rounded half to even and then down to a multiple of 4; for 1000
  // bytes, 230 becomes 228.
  return 4 * (platform::RoundHalfEven(0.23 * double(length)) / 4);
}

// X is (level + 23) % of the length, rounded the same way; for 1000 bytes at level 10, 330 becomes
// 328.
int64_t spanBytes(int64_t length, int level) {
  return 4 * (platform::RoundHalfEven(double(level + 23) / 100 * double(length)) / 4);
}

// Byte offset of the peak rounded down to an even sample.
int64_t peakBytes(int64_t peakIndex) { return (2 * peakIndex) & ~int64_t(3); }

// Calls fn(a, b) for the part [a, b) of [first, first + count) that lies in [lo, hi).
template <class Fn>
void forOverlap(int64_t first, int64_t count, int64_t lo, int64_t hi, Fn fn) {
  // Disjoint ranges give a >= b, so fn is not called and callers may pass any block.
  const int64_t a = std::max(first, lo);
  const int64_t b = std::min(first + count, hi);
  if (a < b) fn(a, b);
}

constexpr int64_t kPeakChunk = 16384;  // units the peak search reads at a time

}  // namespace

// For 1000 bytes at level 10 this gives 1000 − 228 + 328 = 1100. A level or length of 0 or below
// returns the length unchanged, with a negative length taken as 0.
int64_t smoothedBytes(int64_t length, int level) {
  if (level <= 0 || length <= 0) return std::max<int64_t>(length, 0);
  return length - tailBytes(length) + spanBytes(length, level);
}

// Before any Prepare this takes Length as the whole range, without Prepare's doubling for two
// output channels.
int64_t TWaveSmoother::OutputLength() const {
  if (prepared_) return plan_.outputBytes;
  return smoothedBytes(Length, SmoothEnabled ? SmoothPercent : 0);
}

int64_t TWaveSmoother::PlainLength() const {
  if (!prepared_) return 0;
  // plainUnits counts output units, 4-byte frames or 2-byte samples, and the result is capped at
  // the pass's length.
  return std::min(plan_.outputBytes, plan_.plainUnits * (plan_.twoChannels ? 4 : 2));
}

// A negative offset clamps to 0; an offset past the end makes NextBlock deliver only zeros.
void TWaveSmoother::SkipTo(int64_t at) { position_ = std::max<int64_t>(at, 0); }

void TWaveSmoother::Prepare() {
  plan_ = Plan{};
  plan_.source = UseAltStream ? AltStream : SourceStream;
  plan_.start = StartOffset;
  // Any stride but 2 counts as 1, so unitBytes is 2 for consecutive samples, or 4 for a stereo
  // frame or every second sample.
  const int stride = SourceStride == 2 ? 2 : 1;
  plan_.twoChannels = OutChannels == 2 && stride == 1;
  plan_.unitBytes = plan_.twoChannels ? 4 : 2 * stride;
  plan_.sourceBigEndian = SourceBigEndian != 0;
  plan_.bigEndian = BigEndian != 0;

  // L is the output byte count before smoothing, with both channels counted: a Length of 500 with
  // two channels gives 1000.
  const int64_t L = std::max<int64_t>(Length, 0) * (plan_.twoChannels ? 2 : 1);
  const int level = SmoothEnabled ? SmoothPercent : 0;
  plan_.outputBytes = smoothedBytes(L, level);
  position_ = 0;
  prepared_ = true;
  // NextBlock reads OutBlockSize anew each time, so a caller may change it between blocks.
  OutBlockSize = int32_t(std::min<int64_t>(std::max(BlockSize, 0), plan_.outputBytes));

  if (level == 0) {
    plan_.plainUnits = L / (plan_.twoChannels ? 4 : 2);
    return;
  }
  if (plan_.twoChannels)
    planTwoChannels(L, tailBytes(L), spanBytes(L, level));
  else
    planOneChannel(L, tailBytes(L), spanBytes(L, level));
}

void TWaveSmoother::planOneChannel(int64_t L, int64_t T, int64_t X) {
  // The search covers T/4 samples from the tail's first sample, (L − T)/2. The result always
  // totals 2 × (plain + fade) = L − T + X bytes: with L 1000, T 228, X 328 and a peak at index 11,
  // p is 20, plain is 396 and fade is 154, which makes 1100 bytes.
  const int64_t p = peakBytes(findPeak(0, (L - T) / 2, T / 4));
  plan_.plainUnits = (L - T + p) / 2;
  plan_.fadeUnits = (X - p) / 2;
}

void TWaveSmoother::planTwoChannels(int64_t L, int64_t T, int64_t X) {
  const int64_t tail = (L - T) / 4;
  const int64_t pL = peakBytes(findPeak(0, tail, T / 4));
  const int64_t pR = peakBytes(findPeak(1, tail, T / 4));
  const int64_t fadeL = X - pL;
  const int64_t fadeR = X - pR;
  // Whatever the peaks, plain + cross + fade frames equal (L − T + X) / 4: the cross covers the
  // difference between the two fades, and the fade is the shorter one, X minus the larger peak.
  plan_.plainUnits = (L - T + std::min(pL, pR)) / 4;
  plan_.crossUnits = std::abs(fadeL - fadeR) / 4;
  plan_.fadeUnits = std::min(fadeL, fadeR) / 4;
  // On equal fades the right channel (1) goes forwards.
  plan_.forwardChannel = fadeR >= fadeL ? 1 : 0;
}

int64_t TWaveSmoother::findPeak(int channel, int64_t first, int64_t count) {
  // Starting below any magnitude lets the first unit win on silence, and the strict > keeps the
  // earliest of equal peaks. The index is relative to first, and it is 0 when count is 0.
  int64_t best = 0;
  int bestMagnitude = -1;
  for (int64_t done = 0; done < count; done += kPeakChunk) {
    const int64_t n = std::min(kPeakChunk, count - done);
    // The read stops at the wanted channel's sample in the last unit instead of taking the whole
    // unit.
    const int64_t bytes = plan_.unitBytes * (n - 1) + 2 * channel + 2;
    // Zero-filled first, so whatever readAt leaves unwritten, or a missing source, counts as
    // silence.
    scratch_.assign(size_t(bytes), 0);
    if (plan_.source)
      plan_.source->readAt(plan_.start + plan_.unitBytes * (first + done), scratch_.data(), bytes);
    for (int64_t k = 0; k < n; ++k) {
      const int magnitude =
          std::abs(int(sourceSample(scratch_.data() + plan_.unitBytes * k + 2 * channel)));
      if (magnitude > bestMagnitude) {
        bestMagnitude = magnitude;
        best = done + k;
      }
    }
  }
  return best;
}

void TWaveSmoother::copyRun(const Run& run, int64_t count, int16_t* out, int step) {
  // [lo, hi] is the range of source units the run touches in either direction: running backwards
  // from 10 for 4 units covers 7 to 10.
  const int64_t lo = run.dir > 0 ? run.from : run.from - (count - 1);
  const int64_t hi = run.dir > 0 ? run.from + count - 1 : run.from;
  // Units before the range read as silence; nothing before it is ever read.
  const int64_t readLo = std::max<int64_t>(lo, 0);
  // When the whole range lies below unit 0, nothing is read; every unit then falls in the zero
  // loops and scratch_ goes unused.
  if (hi >= 0) {
    const int64_t bytes = plan_.unitBytes * (hi - readLo) + 2 * run.channel + 2;
    scratch_.assign(size_t(bytes), 0);
    if (plan_.source)
      plan_.source->readAt(plan_.start + plan_.unitBytes * readLo, scratch_.data(), bytes);
  }
  // Going forwards the units before the range come first, going backwards last; the
  // loops below stay free of tests per sample, since a fade may be most of a file.
  const int64_t inFirst = run.dir > 0 ? std::clamp<int64_t>(-run.from, 0, count) : 0;
  // Units [inFirst, inEnd) lie at source index 0 or above. Forwards from −2 for 5 units, inFirst
  // is 2; backwards from 1 for 5 units, inEnd is 2.
  const int64_t inEnd = run.dir > 0 ? count : std::clamp<int64_t>(run.from + 1, 0, count);
  for (int64_t k = 0; k < inFirst; ++k) out[k * step] = 0;
  for (int64_t k = std::max(inEnd, inFirst); k < count; ++k) out[k * step] = 0;
  const uint8_t* bytes = scratch_.data() + 2 * run.channel;
  // This is the offset in scratch_ of the first unit at or above index 0. Going forwards it is 0;
  // going backwards it is the top of the buffer, and next is negative.
  const int64_t first = plan_.unitBytes * (run.from + run.dir * inFirst - readLo);
  const int64_t next = plan_.unitBytes * run.dir;
  if (run.fadeTotal <= 0) {
    for (int64_t k = inFirst, at = first; k < inEnd; ++k, at += next)
      out[k * step] = sourceSample(bytes + at);
    return;
  }
  const double total = double(run.fadeTotal);
  for (int64_t k = inFirst, at = first; k < inEnd; ++k, at += next) {
    // The gain falls over the whole fade, not over the run: with fadeTotal 4 the units get 1,
    // 0.75, 0.5 and 0.25, and a run that starts at fadeIndex 2 picks up at 0.5. The gain never
    // exceeds 1, so the rounded value fits int16.
    const double gain = double(run.fadeTotal - run.fadeIndex - k) / total;
    out[k * step] = int16_t(platform::RoundHalfEven<int32_t>(gain * sourceSample(bytes + at)));
  }
}

void TWaveSmoother::renderOneChannel(int64_t first, int64_t count, int16_t* out) {
  const int64_t plain = plan_.plainUnits;
  const int64_t fade = plan_.fadeUnits;
  forOverlap(first, count, 0, plain, [&](int64_t a, int64_t b) {
    copyRun(Run{0, a, 1}, b - a, out + (a - first), 1);
  });
  // The fade starts by repeating the last plain sample and runs backwards from it.
  forOverlap(first, count, plain, plain + fade, [&](int64_t a, int64_t b) {
    const int64_t k = a - plain;
    // Output unit plain + k reads source unit plain − 1 − k, so with plain at 396, unit 400 reads
    // 391. Passing k as fadeIndex keeps the gain continuous across blocks, and a fade longer than
    // plain reads silence below index 0.
    copyRun(Run{0, plain - 1 - k, -1, fade, k}, b - a, out + (a - first), 1);
  });
}

void TWaveSmoother::renderTwoChannels(int64_t first, int64_t count, int16_t* out) {
  const int64_t plain = plan_.plainUnits;
  const int64_t cross = plan_.crossUnits;
  const int64_t fade = plan_.fadeUnits;
  const int forward = plan_.forwardChannel;
  const int backward = 1 - forward;
  // The output is interleaved: frame f, channel c sits at 2 × (f − first) + c, so every copyRun
  // here writes with step 2.
  auto at = [&](int64_t frame, int channel) { return out + 2 * (frame - first) + channel; };

  forOverlap(first, count, 0, plain, [&](int64_t a, int64_t b) {
    for (int c = 0; c < 2; ++c) copyRun(Run{c, a, 1}, b - a, at(a, c), 2);
  });
  // The channel with the longer fade goes on; the other turns back at the switch.
  forOverlap(first, count, plain, plain + cross, [&](int64_t a, int64_t b) {
    copyRun(Run{forward, a, 1}, b - a, at(a, forward), 2);
    // This mirrors about the switch: output frame plain reads plain − 1, and plain + 1 reads plain
    // − 2.
    copyRun(Run{backward, 2 * plain - 1 - a, -1}, b - a, at(a, backward), 2);
  });
  const int64_t fadeStart = plain + cross;
  forOverlap(first, count, fadeStart, fadeStart + fade, [&](int64_t a, int64_t b) {
    const int64_t j = a - fadeStart;
    // The forward channel turns at fadeStart in the same way, while the backward channel continues
    // from where the cross left it: 2 × plain − 1 − (fadeStart + j) = plain − cross − 1 − j.
    copyRun(Run{forward, fadeStart - 1 - j, -1, fade, j}, b - a, at(a, forward), 2);
    copyRun(Run{backward, plain - cross - 1 - j, -1, fade, j}, b - a, at(a, backward), 2);
  });
}

void TWaveSmoother::render(int64_t first, int64_t count, int16_t* out) {
  if (plan_.twoChannels)
    renderTwoChannels(first, count, out);
  else
    renderOneChannel(first, count, out);
}

void TWaveSmoother::NextBlock() {
  // A negative OutBlockSize gives an empty block; before Prepare the block is all zeros and
  // position_ stays where it is.
  const int64_t n = std::max<int32_t>(OutBlockSize, 0);
  OutputBuffer.assign(size_t(n), 0);
  if (!prepared_) return;
  // due is the number of pass bytes left for this block, 0 once position_ reaches outputBytes; the
  // rest of OutputBuffer stays zero.
  const int64_t due = std::clamp<int64_t>(plan_.outputBytes - position_, 0, n);
  if (due > 0) {
    // Whole output units around the bytes due, so a block may split a sample or frame.
    const int channels = plan_.twoChannels ? 2 : 1;
    const int64_t unit = 2 * channels;
    const int64_t first = position_ / unit;
    // Rounds out to whole units: position 3 with due 4 in one channel gives first 1 and count 3
    // (bytes 2 to 7), and the copy starts 1 byte in.
    const int64_t count = (position_ + due + unit - 1) / unit - first;
    samples_.assign(size_t(count * channels), 0);
    render(first, count, samples_.data());
    encoded_.resize(size_t(count * unit));
    for (size_t i = 0; i < samples_.size(); ++i) {
      uint8_t* p = encoded_.data() + 2 * i;
      const uint16_t v = uint16_t(samples_[i]);
      plan_.bigEndian ? platform::writeBE16(p, v) : platform::writeLE16(p, v);
    }
    std::memcpy(OutputBuffer.data(), encoded_.data() + (position_ - first * unit), size_t(due));
  }
  // Advances by the full block even past the end, so blocks after the end deliver zeros.
  position_ += n;
}

}  // namespace analysis
