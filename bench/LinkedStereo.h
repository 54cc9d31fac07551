#pragma once
// A stereo 44.1 kHz sample of noise in the document, the locators round all of it; linked,
// with `points` points spread evenly over it.

#include <cstdint>

#include "RandomSample.h"
#include "analysis/Document.h"

namespace bench_support {

// Both channels chosen, no points set.
inline void fillStereo(int64_t frames, bool linked) {
  const int64_t bytes = frames * 4;
  fillRandomSample(bytes);
  doc::SampleChannels = 2;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::StereoLinked = linked;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
}

inline void fillLinkedStereo(int64_t frames, int points) {
  const int64_t bytes = frames * 4;
  fillStereo(frames, true);
  doc::SegmentPoints = {};
  const int64_t step = frames / (points + 1);
  for (int i = 1; i <= points; ++i) {
    doc::TPointRecord& p = doc::SegmentPoints[size_t(i)];
    p.Position = uint32_t(step * i * 4);
    p.Channel = 1;
    p.Enabled = 1;
  }
  doc::SegmentCount = points;
  doc::SegmentPoints[size_t(points + 1)].Position = uint32_t(bytes);
}

}  // namespace bench_support
