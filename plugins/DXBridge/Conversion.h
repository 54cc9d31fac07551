#pragma once
// 16-bit samples to the plug-ins' floats and back, as the LADSPA SDK's applyplugin does
// through libsndfile, so the two give the same samples (but for full scale, where
// applyplugin wraps round and we saturate).

#include <cstddef>
#include <cstdint>

namespace dxbridge {

inline float sampleToFloat(int16_t sample) { return float(sample) / 32768.0f; }

// Scaled to 32 bits in float, rounded to nearest, then the top 16 bits; NaN is silence.
int16_t floatToSample(float value);

// Interleaved samples of `channels` into one float buffer per channel, and back.
void deinterleave(const int16_t* in, size_t frames, int channels, float* const* out);
void interleave(const float* const* in, size_t frames, int channels, int16_t* out);

}  // namespace dxbridge
