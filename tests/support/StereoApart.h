#pragma once
// The save threads' document: two seconds of 16-bit stereo at 44100 Hz (352800 bytes)
// edited apart, one bar long, left points (tag 2) at 0.5 s and 1 s, right ones (tag 1)
// at 0.5 s and 1.5 s; the region is the whole sample, the selection 0.5 s to 1 s.

#include <cstdint>
#include <string>

namespace testing_support {

inline constexpr int64_t kStereoApartBytes = 352800;

void openStereoApart(const std::string& file);

}  // namespace testing_support
