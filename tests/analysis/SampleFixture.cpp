/*
 * Builds test samples in place and installs one as the open document. stream turns the samples
 * into little-endian bytes with a 64-byte zero tail, and openDocument copies that stream and the
 * sample's size and channels into the doc state.
 */
#include "SampleFixture.h"

#include "analysis/Document.h"
#include "platform/Bytes.h"

namespace testing_support {

void Pcm::burst(int64_t frame, int channel, int64_t length) {
  // Starts at +20000 on f = 0 and flips sign every frame.
  for (int64_t f = 0; f < length; ++f) at(frame + f, channel) = f % 2 == 0 ? 20000 : -20000;
}

void Pcm::noise(uint32_t seed) {
  uint32_t state = seed;
  auto next = [&state] {
    // One linear congruential step; the top 24 bits are returned.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int32_t loudness = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    // A new loudness from 1 to 30000 every 700 samples, which is every 350 frames in stereo.
    if (i % 700 == 0) loudness = int32_t(next() % 30000) + 1;
    samples[i] = int16_t(int32_t(next() % uint32_t(2 * loudness + 1)) - loudness);
  }
}

platform::MemoryStream Pcm::stream() const {
  std::vector<uint8_t> bytes(samples.size() * 2 + 64, 0);
  for (size_t i = 0; i < samples.size(); ++i)
    platform::writeLE16(bytes.data() + 2 * i, uint16_t(samples[i]));
  platform::MemoryStream out;
  out.assign(std::move(bytes));
  return out;
}

void openDocument(const Pcm& pcm, uint32_t rate) {
  doc::SampleStream = pcm.stream();
  doc::SampleSize = pcm.bytes();
  doc::SampleRate = rate;
  doc::SampleChannels = uint16_t(pcm.channels);
  doc::SampleBits = 16;
  doc::LeftLocator = 0;
  doc::RightLocator = pcm.bytes();
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentPoints = {};
  doc::SegmentCount = 0;
  doc::RefineOnly = false;
  doc::AnalysisPending = false;
  doc::StereoLinked = false;
  doc::FileLoaded = true;
}

}  // namespace testing_support
