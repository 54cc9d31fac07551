/*
 * Maps document offsets to pixel columns and keeps the picture at its size; the marker drawing and
 * the bars share these helpers. scaledX and pointX both scale through share and round half to
 * even, but scaledX holds its answer within -1..width+1, while pointX gives nothing outside
 * -15..width or when the view is empty.
 */
#include "editor/WaveGeometry.h"

#include <algorithm>
#include <cmath>

#include "analysis/Document.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

constexpr int kIconReach = 15;  // an icon left of x = -15 cannot reach the picture

// Computed in double, so a zero length gives an infinity or NaN instead of a trap; offset 250 of
// 1000 at width 400 gives 100.
double share(int64_t offset, int64_t length, int width) {
  return double(offset) / double(length) * width;
}

}  // namespace

void sizePicture(QImage& picture, int width, int height) {
  width = clampedSize(width);
  height = clampedSize(height);
  if (picture.width() == width && picture.height() == height &&
      picture.format() == QImage::Format_RGB32)
    return;
  picture = QImage(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
}

int scaledX(int64_t offset, int64_t length, int width) {
  // The rounding helper gives 0 for 0 / 0 and saturates a division by zero.
  const int64_t x = platform::RoundHalfEven<int64_t>(share(offset, length, width));
  // Offset 5000 of 1000 at width 400 gives 2000, held at 401.
  return int(std::clamp<int64_t>(x, -1, int64_t(width) + 1));
}

std::optional<int> pointX(uint32_t position, int width) {
  const double exact = share(int64_t(position) - doc::ViewStart, doc::ViewLength, width);
  if (!std::isfinite(exact)) return std::nullopt;
  const int64_t x = platform::RoundHalfEven<int64_t>(exact);
  if (x < -kIconReach || x > width) return std::nullopt;
  return int(x);
}

QColor waveColour(const WaveDisplay& display, WaveColour role) {
  return platform::vclColour(display.WaveColours[role]);
}

void drawAcross(platform::GdiCanvas& canvas, int y, int width) {
  canvas.moveTo(1, y);
  canvas.lineTo(width - 2, y);
}

}  // namespace editor
