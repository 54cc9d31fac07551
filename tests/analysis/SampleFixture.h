#pragma once
// Samples built by the tests: silence with 100-frame bursts of +20000/-20000, noise, and
// the open document set up from them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MemoryStream.h"

namespace testing_support {

struct Pcm {
  Pcm(int channels, int64_t frames) : channels(channels), samples(size_t(channels * frames)) {}

  int64_t frames() const { return int64_t(samples.size()) / channels; }
  int64_t bytes() const { return int64_t(samples.size()) * 2; }
  // channel 0 is the left (or only) one.
  int16_t& at(int64_t frame, int channel = 0) { return samples[size_t(frame * channels + channel)]; }
  void burst(int64_t frame, int channel = 0, int64_t length = 100);
  // Deterministic noise whose loudness changes every few hundred frames.
  void noise(uint32_t seed);

  // The bytes as the load leaves them: little-endian, 64 zero bytes after the data.
  platform::MemoryStream stream() const;

  int channels;
  std::vector<int16_t> samples;
};

// The open document is this sample: stream, size, rate, channels, locators, a fresh
// point table and the analysis flags cleared.
void openDocument(const Pcm& pcm, uint32_t rate);

}  // namespace testing_support
