#pragma once
// A drawing surface with the old GDI rules over QPainter on a QImage, so pixel
// coordinates written for that model keep their meaning: a line leaves out its end
// point, a rectangle leaves out its right and bottom edges. One-pixel pen, no
// antialiasing, every operation clipped to the image. The canvas paints from
// construction to destruction; read or copy the image only after it is gone.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cstdint>

namespace platform {

// A class-library colour 0x00BBGGRR.
QColor vclColour(uint32_t value);

class GdiCanvas {
 public:
  // A null image gives a canvas on which every operation does nothing.
  explicit GdiCanvas(QImage& image);
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  // Pen black and brush white at the start, as a fresh canvas of the class library.
  void setPenColour(const QColor& colour) { pen_ = colour; }
  void setBrushColour(const QColor& colour) { brush_ = colour; }
  QPoint penPosition() const { return position_; }

  void moveTo(int x, int y) { position_ = QPoint(x, y); }
  // From the pen position to (x, y), (x, y) itself left out; the pen then rests there.
  void lineTo(int x, int y);

  // Filled in the brush colour inside a one-pixel outline in the pen colour, covering
  // columns left..right-1 and rows top..bottom-1. Corners in any order.
  void rectangle(int left, int top, int right, int bottom);
  // Brush colour over columns left..right-1, rows top..bottom-1; nothing when empty.
  void fillRect(int left, int top, int right, int bottom);
  // The one-pixel border of that area in the brush colour.
  void frameRect(int left, int top, int right, int bottom);
  // The picture with its top-left corner at (x, y).
  void draw(const QImage& picture, int x, int y);

 private:
  void fill(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour);
  void border(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour);
  void plotLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

  QPainter painter_;
  int width_ = 0;
  int height_ = 0;
  QColor pen_{Qt::black};
  QColor brush_{Qt::white};
  QPoint position_;
};

}  // namespace platform
