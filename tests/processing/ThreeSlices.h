#pragma once
// One second of mono at 44.1 kHz (sample i = i mod 32768) cut at 29400 and 58800 into
// slices A, B and C, and the randomise job over all of it from 12:00:00.003, which draws
// them as B, C, A.

#include <cstdint>
#include <vector>

#include "platform/TimeOfDay.h"
#include "processing/trandom.h"
#include "support/WaveFixtures.h"

namespace processing_testing {

constexpr int64_t kThreeSliceBytes = 88200;

inline std::vector<uint8_t> threeSliceBytes() {
  std::vector<int16_t> samples;
  for (int i = 0; i < kThreeSliceBytes / 2; ++i) samples.push_back(int16_t(i % 32768));
  return fixtures::pcm16(samples, fixtures::Order::Little);
}

inline processing::RandomiseJob threeSliceJob() {
  processing::RandomiseJob job;
  job.regionSize = kThreeSliceBytes;
  job.passes = processing::randomisePasses(1, false, 1, 1, 0, kThreeSliceBytes);
  for (uint32_t at : {29400u, 58800u}) {
    doc::TPointRecord p;
    p.Position = at;
    p.Channel = 1;
    job.points.push_back(p);
  }
  job.seed = platform::msOfDay(12, 0, 0, 3);
  return job;
}

// B, C, A: bytes 29400 .. 88200, then 0 .. 29400.
inline std::vector<uint8_t> threeSlicesDrawn(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.begin() + 29400, in.end());
  out.insert(out.end(), in.begin(), in.begin() + 29400);
  return out;
}

}  // namespace processing_testing
