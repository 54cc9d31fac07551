#include <gtest/gtest.h>

#include <QImage>

#include "editor/WaveIcons.h"

namespace {

// The marker drawing places icons by their height, and tells them apart only by looks.
TEST(WaveIcons, ThreeDistinctOutlinedSquares) {
  const QImage icons[] = {editor::sampleIcon(), editor::lockIcon(), editor::disabledIcon()};
  for (const QImage& icon : icons) {
    EXPECT_EQ(icon.size(), QSize(15, 15));
    EXPECT_EQ(icon.format(), QImage::Format_RGB32);
    EXPECT_EQ(icon.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(icon.pixel(14, 14), qRgb(0, 0, 0));
  }
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[1], icons[2]);
  EXPECT_NE(icons[0], icons[2]);
}

}  // namespace
