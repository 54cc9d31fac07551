#include "processing/StripSilence.h"

#include <algorithm>
#include <cstdlib>

namespace processing {

namespace {

int16_t sampleAt(const uint8_t* bytes) { return int16_t(uint16_t(bytes[0] | bytes[1] << 8)); }

// Mono |x|, stereo (|L| + |R|) div 2; -32768 is 32768 loud.
int amplitude(const uint8_t* frame, uint16_t channels) {
  const int left = std::abs(int(sampleAt(frame)));
  if (channels != 2) return left;
  return (left + std::abs(int(sampleAt(frame + 2)))) / 2;
}

}  // namespace

std::optional<std::vector<SilentRun>> findSilentRuns(const BlockReader& read, int64_t size,
                                                     const SilenceScan& scan) {
  const uint16_t channels = scan.channels == 2 ? 2 : 1;
  const int64_t frameBytes = 2 * channels;
  const int64_t blockBytes = 16384 * channels;
  std::vector<SilentRun> runs;
  std::vector<uint8_t> block(static_cast<size_t>(blockBytes));
  int64_t minimum = kFirstRunFrames;
  int64_t quiet = 0;
  int64_t runStart = 0;
  for (int64_t pos = 0; pos < size; pos += blockBytes) {
    const int64_t n = std::min(blockBytes, size - pos);
    if (!read(pos, block.data(), n)) return std::nullopt;
    // Later quiet stretches stay once the table is full.
    if (int(runs.size()) >= kMaxSilentRuns) return runs;
    int64_t at = 0;
    for (; quiet < channels * minimum && at + frameBytes <= n; at += frameBytes) {
      if (amplitude(block.data() + at, channels) < scan.threshold) {
        if (quiet == 0) runStart = pos + at;
        ++quiet;
      } else {
        quiet = 0;
      }
    }
    if (quiet < channels * minimum) continue;
    for (; at + frameBytes <= n; at += frameBytes) {
      if (amplitude(block.data() + at, channels) <= scan.threshold) continue;
      // One run ends per block: the rest of this one is not looked at.
      runs.push_back({runStart, pos + at});
      minimum = scan.gap;
      quiet = 0;
      break;
    }
  }
  if (quiet > 0 && int(runs.size()) < kMaxSilentRuns) runs.push_back({runStart, size});
  return runs;
}

namespace {

doc::TPointRecord joinPoint(int64_t at, uint8_t tag, int32_t strength) {
  doc::TPointRecord point;
  point.Position = doc::toPosition(at);
  point.Strength = strength;
  point.Enabled = 1;
  point.Locked = 1;
  point.Channel = tag;
  return point;
}

// A join between two kept pieces at `at`: P points, all or none.
void addJoin(Rebuilt& out, int64_t at, const Rebuild& how) {
  const int64_t j = at & ~int64_t(3);
  if (j <= 0 || at >= int64_t(out.sample.size())) return;
  if (int(out.points.size()) + how.pointsPerJoin > doc::kMaxPoints) {
    out.overflow = true;
    return;
  }
  if (how.pointsPerJoin == 2) {
    out.points.push_back(joinPoint(j, 2, how.strength));
    out.points.push_back(joinPoint(j + 2, 1, how.strength));
  } else {
    out.points.push_back(joinPoint(j, 1, how.strength));
  }
}

// Mode 1: each old point outside the runs moved back by the runs before it (that total
// rounded down to a frame); a point at a run's end stays, at the join. The runs are in
// order and apart, so those ending at or before a point are a prefix of them, and the
// only one it can lie in is the first that ends after it.
std::vector<doc::TPointRecord> shiftedPoints(const std::vector<doc::TPointRecord>& old,
                                             const std::vector<SilentRun>& runs,
                                             int64_t newSize) {
  std::vector<int64_t> removedBefore(runs.size() + 1, 0);
  for (size_t i = 0; i < runs.size(); ++i)
    removedBefore[i + 1] = removedBefore[i] + runs[i].end - runs[i].start;
  std::vector<doc::TPointRecord> kept;
  kept.reserve(std::min<size_t>(old.size(), doc::kMaxPoints));
  for (const doc::TPointRecord& point : old) {
    const int64_t at = point.Position;
    const auto after = std::partition_point(runs.begin(), runs.end(),
                                            [at](const SilentRun& run) { return run.end <= at; });
    if (after != runs.end() && after->start <= at) continue;
    const int64_t removed = removedBefore[size_t(after - runs.begin())];
    const int64_t moved = at - (removed & ~int64_t(3));
    // The round-down can put a point on the new end, which is no cut.
    if (moved >= newSize) continue;
    doc::TPointRecord shifted = point;
    shifted.Position = doc::toPosition(moved);
    kept.push_back(shifted);
    if (int(kept.size()) == doc::kMaxPoints) break;
  }
  return kept;
}

}  // namespace

std::optional<Rebuilt> rebuildWithoutRuns(const BlockReader& read, int64_t size,
                                          const std::vector<SilentRun>& runs,
                                          const Rebuild& how) {
  int64_t removed = 0;
  for (const SilentRun& run : runs) removed += run.end - run.start;
  Rebuilt out;
  out.sample.resize(size_t(size - removed));
  int64_t to = 0;
  const auto append = [&](int64_t from, int64_t end) {
    const int64_t n = end - from;
    if (n <= 0) return true;
    if (!read(from, out.sample.data() + to, n)) return false;
    to += n;
    return true;
  };
  const bool setBetween = how.mode == StripPoints::SetBetween;
  if (setBetween)
    out.points.reserve(std::min<size_t>(runs.size() * size_t(how.pointsPerJoin), doc::kMaxPoints));
  if (!runs.empty() && runs.front().start > 0) {
    if (!append(0, runs.front().start)) return std::nullopt;
    if (setBetween) addJoin(out, to, how);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const int64_t end = i + 1 < runs.size() ? runs[i + 1].start : size;
    if (!append(runs[i].end, end)) return std::nullopt;
    if (setBetween && i + 1 < runs.size()) addJoin(out, to, how);
  }
  if (how.mode == StripPoints::KeepOld)
    out.points = shiftedPoints(how.oldPoints, runs, int64_t(out.sample.size()));
  return out;
}

}  // namespace processing
