#pragma once
// The plain part of a write: 16-bit samples of a little-endian source handed on as they
// are, apart from taking one channel of stereo and the output's byte order. Where the
// output's layout is the source's own, the bytes go out in one write from where they
// lie; otherwise they are converted a few hundred KiB at a time.

#include <cstdint>

#include "analysis/WaveWriter.h"
#include "platform/SampleSource.h"

namespace analysis {

// Output bytes [0, bytes) of a plain pass: the 16-bit sample at start, then every
// `stride`-th one after it (1 or 2), big-endian when asked; samples outside the source
// are silence. `bytes` is even. False when a write failed.
bool copyPlainSamples(const platform::SampleSource& source, ByteSink& dest, int64_t start,
                      int stride, bool bigEndian, int64_t bytes);

}  // namespace analysis
