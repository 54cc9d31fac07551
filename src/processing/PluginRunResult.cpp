/*
 * Helpers for a plug-in run: the progress percentage, the output size after a format change, and
 * compacting the point table.
 */
#include "processing/PluginRunResult.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace processing {

int pluginProgressPercent(int64_t total, int64_t left) {
  if (total <= 0) return 100;
  const int64_t done = std::clamp<int64_t>(total - left, 0, total);
  // Clamping keeps the figure within 0..100 for any left; ties round to even, so total 8 with 7
  // left gives 12.5, shown as 12.
  return platform::RoundHalfEven<int>(double(done) * 100.0 / double(total));
}

int64_t pluginOutputBytes(int64_t bytes, int inChannels, int64_t inRate, int outChannels,
                          int64_t outRate) {
  if (bytes <= 0 || inChannels <= 0 || inRate <= 0 || outChannels <= 0 || outRate <= 0) return 0;
  const int64_t frames = bytes / (2 * int64_t(inChannels));
  // Input counts whole frames only, then rounds up: 1001 stereo frames from 44100 to 22050 give
  // 500.5, so 501 frames, 1002 bytes mono.
  const double outFrames = std::ceil(double(frames) * double(outRate) / double(inRate));
  return int64_t(outFrames) * 2 * outChannels;
}

int32_t shiftPointsAfterRun(doc::PointTable& points, int32_t count, int64_t shift,
                            int64_t newSize) {
  count = std::clamp<int32_t>(count, 0, doc::kMaxPoints);
  int32_t kept = 0;
  // Compacts in place; kept never passes i, so no unread point is overwritten. Shift 1000, newSize
  // 5000: 1200 stays as 200, 500 and 7000 go.
  for (int32_t i = 1; i <= count; ++i) {
    const int64_t moved = int64_t(points[size_t(i)].Position) - shift;
    if (moved < 0 || moved >= newSize) continue;
    doc::TPointRecord point = points[size_t(i)];
    point.Position = doc::toPosition(moved);
    points[size_t(++kept)] = point;
  }
  points[0].Position = 0;
  points[size_t(kept) + 1] = points[size_t(count) + 1];
  points[size_t(kept) + 1].Position = doc::toPosition(newSize);
  return kept;
}

}  // namespace processing
