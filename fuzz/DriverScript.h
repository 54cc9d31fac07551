#pragma once
// What the sampler drivers' fuzz targets share: the world a driver steps in without a
// window, and the script format their inputs use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Timers.h"

namespace fuzzing {

// The main loop's queue, the manual clock and every box answered OK; once a process.
inline void quietDriverWorld() {
  class Quiet final : public platform::DialogService {
   public:
    platform::BoxButton ask(const platform::BoxRequest&) override { return platform::BoxButton::Ok; }
  };
  static const bool ready = [] {
    platform::mainloop::install([] {});
    platform::timers().useManualClock();
    static Quiet quiet;
    platform::installDialogService(&quiet);
    return true;
  }();
  (void)ready;
}

// The input after its first byte: records of a 16-bit big-endian length and that many
// bytes, the last one cut short where the input ends.
inline std::vector<std::vector<uint8_t>> lengthPrefixedRecords(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> records;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t length = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    const size_t take = std::min(length, size - at);
    records.emplace_back(data + at, data + at + take);
    at += take;
  }
  return records;
}

}  // namespace fuzzing
