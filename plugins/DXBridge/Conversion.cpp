#include "Conversion.h"

#include <cmath>

namespace dxbridge {

int16_t floatToSample(float value) {
  const float scaled = value * 2147483648.0f;
  if (std::isnan(scaled)) return 0;
  if (scaled <= -2147483648.0f) return INT16_MIN;
  if (scaled >= 2147483648.0f) return INT16_MAX;
  // In range, so llrintf is defined; the shift floors as libsndfile's does.
  return int16_t(int32_t(std::llrintf(scaled)) >> 16);
}

void deinterleave(const int16_t* in, size_t frames, int channels, float* const* out) {
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) out[c][f] = sampleToFloat(in[f * size_t(channels) + size_t(c)]);
}

void interleave(const float* const* in, size_t frames, int channels, int16_t* out) {
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) out[f * size_t(channels) + size_t(c)] = floatToSample(in[c][f]);
}

}  // namespace dxbridge
