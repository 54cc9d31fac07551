#pragma once
// What a plug-in run leaves besides the audio: the progress figure while it runs, and the
// points and locators after it, which must keep meaning the same sound.

#include <cstdint>

#include "analysis/Document.h"

namespace processing {

// The share of `total` delivered, in percent; 100 for an empty total.
int pluginProgressPercent(int64_t total, int64_t left);

// The output's bytes for `bytes` of input, rounded up to whole frames; 0 for a format
// without channels or rate.
int64_t pluginOutputBytes(int64_t bytes, int inChannels, int64_t inRate, int outChannels,
                          int64_t outRate);

// Points 1..count moved by -shift (the run's first input byte); those outside
// [0, newSize) go; the sentinels sit at 0 and newSize. Returns the new count.
int32_t shiftPointsAfterRun(doc::PointTable& points, int32_t count, int64_t shift,
                            int64_t newSize);

}  // namespace processing
