/*
 * Paints the Preferences colour preview into PreviewImage. The image is reallocated only when its
 * size differs. It is then filled with the background and crossed by one vertical stroke per
 * column, from the middle to a sine value. Four cut lines follow, and the zero line is drawn last
 * so it lies on top.
 */
#include "editor/PreferencesPreview.h"

#include <cmath>

#include "platform/GdiCanvas.h"
#include "platform/Rounding.h"

namespace editor {

namespace {
constexpr int kFirstCutLine = 39;
constexpr int kCutLineStep = 126;
}  // namespace

void updcol(QImage& PreviewImage, int width, int height, const WaveColourTable& colours) {
  if (PreviewImage.size() != QSize(width, height))
    PreviewImage = QImage(width, height, QImage::Format_RGB32);
  platform::GdiCanvas canvas(PreviewImage);
  canvas.setBrushColour(platform::vclColour(colours[BackgroundColour]));
  canvas.fillRect(0, 0, width, height);

  const int middle = height / 2;
  canvas.setPenColour(platform::vclColour(colours[WaveformColour]));
  for (int x = 1; x <= width; ++x) {
    // With height 100 the amplitude is 100 / 2.2 ≈ 45.5 around 50, so y rounds to 5..95 and stays
    // inside the image.
    const double wave = std::sin((x + 23) / 20.0) * height / 2.2 + height / 2.0;
    const int y = platform::RoundHalfEven<int>(wave);
    canvas.moveTo(x, middle);
    canvas.lineTo(x, y);
  }
  canvas.setPenColour(platform::vclColour(colours[CutLineColour]));
  for (int i = 0; i < 4; ++i) {
    // The cut lines stand at x 39, 165, 291 and 417 whatever the width.
    const int x = kFirstCutLine + kCutLineStep * i;
    canvas.moveTo(x, 0);
    canvas.lineTo(x, height);
  }
  canvas.setPenColour(platform::vclColour(colours[ZeroLineColour]));
  canvas.moveTo(0, middle);
  canvas.lineTo(width, middle);
}

}  // namespace editor
