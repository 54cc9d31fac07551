#include "analysis/PlainSamples.h"

#include <algorithm>
#include <vector>

#include "platform/Bytes.h"

namespace analysis {

namespace {

constexpr int64_t kChunkBytes = 256 * 1024;  // output bytes converted at a time

// Output bytes [from, to) one chunk at a time: read, pick the channel, set the order.
bool convertChunks(const platform::SampleSource& source, ByteSink& dest, int64_t start,
                   int stride, bool bigEndian, int64_t from, int64_t to) {
  const int64_t step = 2 * int64_t(stride);
  const uint8_t* inPlace = source.bytesInPlace();
  std::vector<uint8_t> in, out;
  for (int64_t at = from; at < to; at += kChunkBytes) {
    const int64_t n = std::min(kChunkBytes, to - at);
    const int64_t samples = n / 2;
    const int64_t first = start + at / 2 * step;
    const int64_t span = (samples - 1) * step + 2;
    // Read where the bytes lie when they all do; a copy only round the source's edges.
    const uint8_t* read = inPlace && first >= 0 && first + span <= source.size() ? inPlace + first
                                                                                   : nullptr;
    if (!read) {
      in.assign(size_t(span), 0);
      source.readAt(first, in.data(), span);
      read = in.data();
    }
    out.resize(size_t(n));
    // One loop per order, with no test inside, so the compiler can take many at once.
    uint8_t* to = out.data();
    if (bigEndian) {
      for (int64_t k = 0; k < samples; ++k)
        platform::writeBE16(to + 2 * k, platform::readLE16(read + k * step));
    } else {
      for (int64_t k = 0; k < samples; ++k)
        platform::writeLE16(to + 2 * k, platform::readLE16(read + k * step));
    }
    if (!dest.write(out.data(), n)) return false;
  }
  return true;
}

}  // namespace

bool copyPlainSamples(const platform::SampleSource& source, ByteSink& dest, int64_t start,
                      int stride, bool bigEndian, int64_t bytes) {
  stride = stride == 2 ? 2 : 1;
  bytes = std::max<int64_t>(bytes, 0);
  const uint8_t* inPlace = source.bytesInPlace();
  if (stride == 2 || bigEndian || !inPlace || start < 0)
    return convertChunks(source, dest, start, stride, bigEndian, 0, bytes);
  // The source's own layout: whole samples that lie in the source go out as they lie;
  // the rest reads as silence.
  const int64_t begin = std::min(start, source.size());
  const int64_t direct = (std::clamp(start + bytes, begin, source.size()) - begin) & ~int64_t(1);
  return (direct == 0 || dest.write(inPlace + begin, direct)) &&
         convertChunks(source, dest, start, 1, false, direct, bytes);
}

}  // namespace analysis
