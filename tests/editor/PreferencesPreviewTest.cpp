// The Preferences preview as pixels, worked out by hand from the drawing rules: the wave
// column x runs from the middle row to y = round(sin((x + 23) / 20) * H / 2.2 + H / 2),
// leaving y itself out; cut lines at 39 + 126 i; the zero line drawn last.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "editor/PreferencesPreview.h"

namespace {

TEST(PreferencesPreview, DrawsTheWaveCutLinesAndZeroLineInTheirColours) {
  QImage image;
  editor::updcol(image, 423, 152, editor::kStartWaveColours);
  ASSERT_EQ(image.size(), QSize(423, 152));
  struct Case {
    int x, y;
    QColor colour;
    const char* why;
  };
  const QColor wave(255, 128, 0), background(0, 64, 128), cut(255, 0, 0), zero(0, 0, 0);
  const Case cases[]{
      {10, 100, wave, "x 10 runs from row 76 down to 144 (its end 145 left out)"},
      {200, 40, wave, "x 200 runs from row 76 up to 9 (its end 8 left out)"},
      {10, 150, background, "below the wave"},
      {10, 145, background, "the wave's end row is left out"},
      {200, 8, background, "the wave's end row is left out"},
      {39, 20, cut, "a cut line over the wave's column"},
      {417, 151, cut, "the last cut line reaches the bottom row"},
      {39, 76, zero, "the zero line over a cut line"},
      {300, 76, zero, "the zero line"},
      {0, 100, background, "column 0 has no wave"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(QColor(image.pixel(row.x, row.y)), row.colour);
  }
}

}  // namespace
