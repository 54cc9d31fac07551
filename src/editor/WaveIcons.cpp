#include "editor/WaveIcons.h"

#include "platform/GdiCanvas.h"

namespace editor {

namespace {

// A tile with a black outline round the given inside colour.
QImage tile(const QColor& inside) {
  QImage icon(kIconSize, kIconSize, QImage::Format_RGB32);
  platform::GdiCanvas canvas(icon);
  canvas.setBrushColour(inside);
  canvas.rectangle(0, 0, kIconSize, kIconSize);
  return icon;
}

}  // namespace

QImage sampleIcon() {
  QImage icon = tile(QColor(255, 255, 224));
  platform::GdiCanvas canvas(icon);
  // A flag flying from the cut line at the left edge.
  for (int row = 3; row <= 11; ++row) {
    const int reach = 11 - (row < 7 ? 7 - row : row - 7) * 2;
    canvas.moveTo(2, row);
    canvas.lineTo(reach + 1, row);
  }
  return icon;
}

QImage lockIcon() {
  QImage icon = tile(QColor(224, 224, 255));
  platform::GdiCanvas canvas(icon);
  // The shackle, then the body of a padlock.
  canvas.moveTo(5, 7);
  canvas.lineTo(5, 3);
  canvas.lineTo(9, 3);
  canvas.lineTo(9, 7);
  canvas.setBrushColour(QColor(64, 64, 64));
  canvas.rectangle(3, 7, 12, 13);
  return icon;
}

QImage disabledIcon() {
  QImage icon = tile(QColor(192, 192, 192));
  platform::GdiCanvas canvas(icon);
  canvas.setPenColour(QColor(192, 0, 0));
  for (int offset : {0, 1}) {  // a cross two pixels thick
    canvas.moveTo(3 + offset, 3);
    canvas.lineTo(12 + offset, 12);
    canvas.moveTo(11 + offset, 3);
    canvas.lineTo(2 + offset, 12);
  }
  return icon;
}

}  // namespace editor
