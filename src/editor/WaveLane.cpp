/*
 * Draws one channel of the open sample as a connected min/max path, one column per pixel inside
 * the frame. LaneSamples reads the lane's signed 16-bit little-endian samples frame by frame from
 * SampleStream. boundaryFrame splits the view into width-2 column shares, and laneGeometry gives
 * each lane its zero line and three scales. drawLane moves the pen to the first sample. It then
 * draws each column down to its minimum and up to its maximum.
 */
#include "editor/WaveLane.h"

#include <algorithm>

#include "analysis/Document.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

constexpr double kFullScale = 65535;

bool stereo() { return doc::SampleChannels == 2; }

int scaled(int zeroY, int value, double scale) {
  return zeroY - platform::RoundHalfEven<int>(value * scale);
}

// One lane's samples of the open sample, frame by frame.
class LaneSamples {
 public:
  // stride_ is the bytes in a frame, 2 per channel; offset_ picks the lane's sample within it, so
  // lane 2 of a stereo sample starts at byte 2 of each 4-byte frame.
  explicit LaneSamples(int lane)
      : data_(doc::SampleStream.data()),
        stride_(2 * int64_t(doc::SampleChannels)),
        offset_(2 * int64_t(lane - 1)),
        frames_(std::min(doc::SampleSize, doc::SampleStream.size()) / stride_) {}

  int64_t frames() const { return frames_; }
  int at(int64_t frame) const {
    const uint8_t* p = data_ + frame * stride_ + offset_;
    // Low byte first, read as signed: bytes 255, 255 give -1.
    return int16_t(uint16_t(p[0] | p[1] << 8));
  }
  // Extremes of the frames first .. last-1 that exist; false when none does.
  bool extremes(int64_t first, int64_t last, int& low, int& high) const {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, frames_);
    if (first >= last) return false;
    int lo = at(first), hi = lo;
    for (int64_t f = first + 1; f < last; ++f) {
      const int v = at(f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    low = lo;
    high = hi;
    return true;
  }

 private:
  const uint8_t* data_;
  int64_t stride_;
  int64_t offset_;
  int64_t frames_;
};

// F(k): the frame that ends column k's share of the view.
int64_t boundaryFrame(int k, int width, int64_t frameBytes) {
  // Column k's end as a byte offset, k/(width-2) of the view past ViewStart, then cut down to a
  // frame; width 102, view 0..4000, stereo: k = 25 gives 1000 bytes, frame 250.
  const double offset =
      double(k) / double(width - 2) * double(doc::ViewLength) + double(doc::ViewStart);
  return platform::RoundHalfEven<int64_t>(offset) / frameBytes;
}

}  // namespace

int laneCount() { return stereo() ? 2 : 1; }

LaneGeometry laneGeometry(int lane, int height) {
  const int quarter = height / 4;
  // Stereo zero lines at a quarter and three quarters plus one: height 100 gives 25 and 76.
  const int zeroY = !stereo() ? height / 2 : lane == 1 ? quarter : 3 * quarter + 1;
  const double length = !stereo() ? height - 1 : height / 2;
  // Minima and maxima are scaled a little smaller than the first sample, with 3 and 2 times
  // 65535/height added to full scale; at height 100 the divisors are about 67501 and 66846.
  return {zeroY, length / kFullScale, length / (kFullScale + 3 * kFullScale / height),
          length / (kFullScale + 2 * kFullScale / height)};
}

bool laneActive(int lane, bool leftChecked, bool rightChecked) {
  return !stereo() || doc::FirstChannel != doc::LastChannel ||
         (doc::FirstChannel == lane && doc::LastChannel == lane) ||
         (doc::StereoLinked && leftChecked && rightChecked);
}

void drawLane(platform::GdiCanvas& canvas, int lane, int width, int height, bool strokes) {
  const LaneGeometry g = laneGeometry(lane, height);
  const LaneSamples samples(lane);
  const int64_t frameBytes = 2 * int64_t(doc::SampleChannels);
  const int64_t startFrame = std::max<int64_t>(doc::ViewStart, 0) / frameBytes;
  // An empty stream, or a view starting past its end, starts the path on the zero line.
  const int u = startFrame < samples.frames() ? samples.at(startFrame) : 0;
  canvas.moveTo(1, scaled(g.ZeroY, u, g.Start));
  if (!strokes) return;

  int low = u, high = u;
  int64_t previous = boundaryFrame(0, width, frameBytes);
  // Columns k = 1..width-3 are drawn at x = 2..width-2; column 1 reads no frames and uses the
  // first sample as both extremes.
  for (int k = 1; k <= width - 3; ++k) {
    const int64_t boundary = boundaryFrame(k, width, frameBytes);
    // Frames previous+1 .. boundary; a column without any keeps the last extremes.
    if (k > 1) samples.extremes(previous + 1, boundary + 1, low, high);
    // Keeping the largest boundary so far stops a frame from being counted in two columns.
    previous = std::max(previous, boundary);
    const int x = k + 1;
    // A silent column ends on the zero line at the previous column's x, with no stroke of its own.
    if (low == 0 && high == 0) {
      canvas.lineTo(x - 1, g.ZeroY);
      continue;
    }
    canvas.lineTo(x, scaled(g.ZeroY, low, g.Lowest));
    canvas.lineTo(x, scaled(g.ZeroY, high, g.Highest));
  }
}

}  // namespace editor
