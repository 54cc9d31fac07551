#pragma once
// The work of Strip silence over a block reader: the scan for quiet runs, and the sample
// rebuilt without them with its new point table. No stream, thread or global; the
// thread reads the work copy, tests a byte buffer.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/Document.h"
#include "platform/RawBytes.h"

namespace processing {

// Reads `n` bytes of the copy from offset `at`; false when the read failed.
using BlockReader = std::function<bool(int64_t at, uint8_t* into, int64_t n)>;

// A quiet run: the bytes from `start` up to `end`.
struct SilentRun {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const SilentRun&, const SilentRun&) = default;
};

constexpr int kMaxSilentRuns = 16383;
constexpr int kFirstRunFrames = 50;

struct SilenceScan {
  uint16_t channels = 1;
  int threshold = 1;  // 1..61: below it starts a run, not above it extends one
  int gap = 10;       // the frames, times the channels, every run after the first needs
};

// The runs of `size` bytes read in blocks of 16384 x channels bytes: at most one ends in
// each block, at most 16383 in all; a quiet tail of any length is one. Nullopt when a
// read failed.
std::optional<std::vector<SilentRun>> findSilentRuns(const BlockReader& read, int64_t size,
                                                     const SilenceScan& scan);

enum class StripPoints : uint8_t { SetBetween = 0, KeepOld = 1, Recut = 2 };

struct Rebuild {
  StripPoints mode = StripPoints::SetBetween;
  int pointsPerJoin = 1;  // 2 for stereo edited apart: left at J, right at J + 2
  int32_t strength = 32640;
  // Mode 1: the points before the strip, records 1 .. FoundCount.
  std::vector<doc::TPointRecord> oldPoints;
};

struct Rebuilt {
  platform::RawBytes sample;
  std::vector<doc::TPointRecord> points;  // ascending, without the sentinels
  bool overflow = false;                  // a join's points did not fit the table
};

// The pieces between the runs joined end to end, with the points of the mode; the runs
// in order and apart, as findSilentRuns gives them. Nullopt when a read failed.
std::optional<Rebuilt> rebuildWithoutRuns(const BlockReader& read, int64_t size,
                                          const std::vector<SilentRun>& runs,
                                          const Rebuild& how);

}  // namespace processing
