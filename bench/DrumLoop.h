#pragma once
// A synthetic stereo drum loop at 44.1 kHz: decaying noise hits on every note of a tempo
// grid, both channels, over faint noise; the same bytes on every run.

#include <cmath>
#include <cstdint>

#include "platform/Bytes.h"

namespace bench_support {

constexpr uint32_t kLoopRate = 44100;

// frames stereo frames (4 bytes each) into bytes.
inline void makeDrumLoop(uint8_t* bytes, int64_t frames, int bpm, int notesPerBeat) {
  const int64_t note = int64_t(kLoopRate) * 60 / bpm / notesPerBeat;
  uint32_t state = 1;
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t since = f % note;
    const double envelope = 20000.0 * std::exp(-double(since) / 900.0) + 40.0;
    for (int c = 0; c < 2; ++c) {
      state = state * 1664525u + 1013904223u;
      const double unit = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
      platform::writeLE16(bytes + 4 * f + 2 * c, uint16_t(int16_t(unit * envelope)));
    }
  }
}

}  // namespace bench_support
