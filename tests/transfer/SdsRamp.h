#pragma once
// The Sample Dump tests' common sample: the ramp s(i) = 661i - 32768 of 100 words, three
// packets' worth.

#include <cstdint>
#include <vector>

namespace testing_support {

inline std::vector<int16_t> ramp() {
  std::vector<int16_t> words;
  for (int i = 0; i < 100; ++i) words.push_back(int16_t(661 * i - 32768));
  return words;
}

}  // namespace testing_support
