#include "platform/GdiCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// floor(a / b) for b > 0.
__int128 floorDiv(__int128 a, __int128 b) {
  const __int128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// a / n rounded to the nearest whole number, halves upwards; n > 0.
int64_t roundDiv(__int128 a, int64_t n) { return int64_t(floorDiv(2 * a + n, 2 * __int128(n))); }

// The steps i in [0, n) at which start + i * step lies inside [0, size).
std::pair<int64_t, int64_t> visibleSteps(int64_t start, int step, int64_t n, int size) {
  int64_t first = 0;
  int64_t last = n;  // one past
  if (step > 0) {
    first = std::max<int64_t>(first, -start);
    last = std::min<int64_t>(last, size - start);
  } else {
    first = std::max<int64_t>(first, start - size + 1);
    last = std::min<int64_t>(last, start + 1);
  }
  return {first, std::max(first, last)};
}

}  // namespace

QColor vclColour(uint32_t value) {
  return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

GdiCanvas::GdiCanvas(QImage& image) : width_(image.width()), height_(image.height()) {
  if (image.isNull()) return;
  painter_.begin(&image);
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void GdiCanvas::fill(int64_t left, int64_t top, int64_t right, int64_t bottom,
                     const QColor& colour) {
  if (!painter_.isActive()) return;
  left = std::clamp<int64_t>(left, 0, width_);
  right = std::clamp<int64_t>(right, 0, width_);
  top = std::clamp<int64_t>(top, 0, height_);
  bottom = std::clamp<int64_t>(bottom, 0, height_);
  if (right <= left || bottom <= top) return;
  painter_.fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), colour);
}

void GdiCanvas::border(int64_t left, int64_t top, int64_t right, int64_t bottom,
                       const QColor& colour) {
  fill(left, top, right, top + 1, colour);
  fill(left, bottom - 1, right, bottom, colour);
  fill(left, top, left + 1, bottom, colour);
  fill(right - 1, top, right, bottom, colour);
}

void GdiCanvas::lineTo(int x, int y) {
  const QPoint from = std::exchange(position_, QPoint(x, y));
  plotLine(from.x(), from.y(), x, y);
}

// Pixels i = 0 .. n-1 along the longer axis, the other coordinate offset by
// q(i) = Round(i * d / n), halves upwards; each run of equal q becomes one fill. Only the
// steps inside the image are walked, and the end of each run is found by one division,
// so a long or far-off line costs no more than its visible runs.
void GdiCanvas::plotLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (!painter_.isActive()) return;
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (n == 0) return;
  const int64_t major0 = xMajor ? x0 : y0;
  const int64_t minor0 = xMajor ? y0 : x0;
  const int64_t d = xMajor ? dy : dx;
  const int step = (xMajor ? dx : dy) > 0 ? 1 : -1;
  // Plain names, not a structured binding: clang 14 (the fuzz tree) cannot capture one.
  const std::pair<int64_t, int64_t> visible =
      visibleSteps(major0, step, n, xMajor ? width_ : height_);
  const int64_t first = visible.first;
  const int64_t last = visible.second;

  const auto offsetAt = [&](int64_t i) { return roundDiv(__int128(i) * d, n); };
  // The first step after i whose offset differs from q = offsetAt(i).
  const auto runEnd = [&](int64_t i, int64_t q) -> int64_t {
    if (d == 0) return last;
    const __int128 twoN = 2 * __int128(n);
    const __int128 j = d > 0 ? -floorDiv(-(twoN * (q + 1) - n), 2 * __int128(d))
                             : floorDiv(n - twoN * q, -2 * __int128(d)) + 1;
    return int64_t(std::min<__int128>(std::max<__int128>(j, i + 1), last));
  };
  for (int64_t i = first; i < last;) {
    const int64_t q = offsetAt(i);
    const int64_t end = runEnd(i, q);
    const int64_t a = major0 + step * i;
    const int64_t b = major0 + step * (end - 1);
    const int64_t low = std::min(a, b);
    const int64_t high = std::max(a, b) + 1;
    const int64_t minor = minor0 + q;
    if (xMajor)
      fill(low, minor, high, minor + 1, pen_);
    else
      fill(minor, low, minor + 1, high, pen_);
    i = end;
  }
}

void GdiCanvas::rectangle(int left, int top, int right, int bottom) {
  const int64_t l = std::min(left, right), r = std::max(left, right);
  const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
  if (r <= l || b <= t) return;
  fill(l + 1, t + 1, r - 1, b - 1, brush_);
  border(l, t, r, b, pen_);
}

void GdiCanvas::fillRect(int left, int top, int right, int bottom) {
  fill(left, top, right, bottom, brush_);
}

void GdiCanvas::frameRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  border(left, top, right, bottom, brush_);
}

void GdiCanvas::draw(const QImage& picture, int x, int y) {
  if (!painter_.isActive() || picture.isNull()) return;
  if (int64_t(x) >= width_ || int64_t(y) >= height_) return;
  if (int64_t(x) + picture.width() <= 0 || int64_t(y) + picture.height() <= 0) return;
  painter_.drawImage(QPoint(x, y), picture);
}

}  // namespace platform
