#include "Conversion.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dxbridge {

int16_t floatToSample(float value) {
  const float scaled = value * 2147483648.0f;
  if (std::isnan(scaled)) return 0;
  if (scaled <= -2147483648.0f) return INT16_MIN;
  if (scaled >= 2147483648.0f) return INT16_MAX;
  // In range, so llrintf is defined; the shift floors as libsndfile's does.
  return int16_t(int32_t(std::llrintf(scaled)) >> 16);
}

namespace {

#if defined(__SSE2__)
// floatToSample on four floats: NaN to silence, saturated to the largest float below
// 2^31, rounded in the current rounding mode as llrintf rounds, then the top 16 bits.
inline __m128i toSamples(__m128 value) {
  __m128 scaled = _mm_mul_ps(value, _mm_set1_ps(2147483648.0f));
  scaled = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
  scaled = _mm_max_ps(scaled, _mm_set1_ps(-2147483648.0f));
  scaled = _mm_min_ps(scaled, _mm_set1_ps(2147483520.0f));
  return _mm_srai_epi32(_mm_cvtps_epi32(scaled), 16);
}

// Eight floats into eight samples (the values fit, so the saturating pack only narrows).
inline __m128i toSamples(const float* at) {
  return _mm_packs_epi32(toSamples(_mm_loadu_ps(at)), toSamples(_mm_loadu_ps(at + 4)));
}
#endif

}  // namespace

void deinterleave(const int16_t* in, size_t frames, int channels, float* const* out) {
  const int16_t* __restrict from = in;
  if (channels == 1) {
    float* __restrict mono = out[0];
    for (size_t f = 0; f < frames; ++f) mono[f] = sampleToFloat(from[f]);
    return;
  }
  if (channels == 2) {
    float* __restrict left = out[0];
    float* __restrict right = out[1];
    for (size_t f = 0; f < frames; ++f) {
      left[f] = sampleToFloat(from[2 * f]);
      right[f] = sampleToFloat(from[2 * f + 1]);
    }
    return;
  }
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) out[c][f] = sampleToFloat(in[f * size_t(channels) + size_t(c)]);
}

void interleave(const float* const* in, size_t frames, int channels, int16_t* out) {
  size_t f = 0;
#if defined(__SSE2__)
  if (channels == 1) {
    for (; f + 8 <= frames; f += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + f), toSamples(in[0] + f));
  } else if (channels == 2) {
    for (; f + 8 <= frames; f += 8) {
      const __m128i left = toSamples(in[0] + f);
      const __m128i right = toSamples(in[1] + f);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f), _mm_unpacklo_epi16(left, right));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * f + 8), _mm_unpackhi_epi16(left, right));
    }
  }
#endif
  for (; f < frames; ++f)
    for (int c = 0; c < channels; ++c) out[f * size_t(channels) + size_t(c)] = floatToSample(in[c][f]);
}

}  // namespace dxbridge
