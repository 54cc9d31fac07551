/*
 * Draws onto small white QImage surfaces through GdiCanvas and compares each result as rows of
 * characters. The tests pin down its drawing rules: colours given as blue-green-red integers,
 * lines that leave out their end point and round the minor axis halves upwards, and a pen position
 * that carries over from one lineTo to the next. They also cover rectangles and fills that leave
 * out the right column and bottom row, pictures placed at their top-left corner, and clipping to
 * the image even for points at INT_MIN and INT_MAX. Each canvas lives in braces, so the image is
 * compared after the canvas is gone. A null image takes every call and draws nothing.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/GdiCanvas.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

QImage whiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

// The picture as rows of '#' (black), 'r' (red) and '.' (white); anything else is '?'.
std::vector<std::string> picture(const QImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Only exact colours match, so any blended or antialiased pixel shows up as '?' and fails
      // the comparison.
      row += p == kBlack ? '#' : p == kRed ? 'r' : p == kWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

using Rows = std::vector<std::string>;

TEST(GdiCanvas, ClassLibraryColoursAreBlueGreenRed) {
  // The integer's low byte is red and its third byte is blue: 0x0080FF gives red 0xFF, green 0x80
  // and blue 0.
  EXPECT_EQ(platform::vclColour(0x0080FF), QColor(255, 128, 0));
  EXPECT_EQ(platform::vclColour(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(platform::vclColour(0xFF000000u), QColor(0, 0, 0));  // the top byte is not a colour
}

// The cases are a horizontal line, the same line drawn backwards, a vertical line drawn upwards, a
// diagonal, and a zero-length line that draws nothing because its only point is the end point.
TEST(GdiCanvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    Rows expected;
  } cases[] = {
      {1, 1, 5, 1, {"......", ".####.", "......", "......", "......", "......"}},
      // Drawn backwards the start is kept and the end left out, too.
      {5, 1, 1, 1, {"......", "..####", "......", "......", "......", "......"}},
      {1, 4, 1, 0, {"......", ".#....", ".#....", ".#....", ".#....", "......"}},
      {0, 0, 4, 4, {"#.....", ".#....", "..#...", "...#..", "......", "......"}},
      {2, 2, 2, 2, {"......", "......", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    QImage image = whiteImage(6, 6);
    {
      platform::GdiCanvas canvas(image);
      canvas.moveTo(c.x0, c.y0);
      canvas.lineTo(c.x1, c.y1);
      // The pen ends on the end point even though that pixel is not drawn, ready for the next
      // lineTo.
      EXPECT_EQ(canvas.penPosition(), QPoint(c.x1, c.y1));
    }
    EXPECT_EQ(picture(image), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(GdiCanvas, SteepLineSplitsBetweenColumnsWithoutBlending) {
  QImage image = whiteImage(4, 8);
  {
    platform::GdiCanvas canvas(image);
    canvas.moveTo(1, 0);
    // With n = 6 steps in y and x = 1 + round(i / 6), steps i = 0..2 stay in column 1 and steps i
    // = 3..5 move to column 2, since 3/6 = 0.5 rounds up; row 6, the end point, stays white.
    canvas.lineTo(2, 6);  // x = 1 + y / 6, rounded
  }
  EXPECT_EQ(picture(image), (Rows{".#..", ".#..", ".#..", "..#.", "..#.", "..#.", "....", "...."}));
}

// Every line between points of a 9 x 9 grid around a 7 x 7 image, against the rule worked
// pixel by pixel: n = the longer extent, pixel i = 0 .. n-1 steps once along it and
// Round(i * d / n), halves upwards, along the other.
TEST(GdiCanvas, LinesFollowTheRoundingRuleInEveryDirection) {
  // y0 steps by 4, so it takes only -1, 3 and 7, while x0, x1 and y1 take every value from -1 to
  // 7.
  for (int x0 = -1; x0 <= 7; ++x0)
    for (int y0 = -1; y0 <= 7; y0 += 4)
      for (int x1 = -1; x1 <= 7; ++x1)
        for (int y1 = -1; y1 <= 7; ++y1) {
          QImage image = whiteImage(7, 7);
          {
            platform::GdiCanvas canvas(image);
            canvas.moveTo(x0, y0);
            canvas.lineTo(x1, y1);
          }
          QImage expected = whiteImage(7, 7);
          const int dx = x1 - x0, dy = y1 - y0;
          const int n = std::max(std::abs(dx), std::abs(dy));
          for (int i = 0; i < n; ++i) {
            // When |dx| equals |dy| the major axis is x, so a 45-degree line steps along x.
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            const int major = i * ((xMajor ? dx : dy) > 0 ? 1 : -1);
            // floor(v + 0.5) rounds halves upwards, negatives included: -0.5 becomes 0 and -1.5
            // becomes -1.
            const int minor = int(std::floor(double(i) * (xMajor ? dy : dx) / n + 0.5));
            const int x = x0 + (xMajor ? major : minor);
            const int y = y0 + (xMajor ? minor : major);
            // Points off the 7 x 7 image are dropped, which is what the canvas must match by
            // clipping.
            if (expected.rect().contains(x, y)) expected.setPixel(x, y, kBlack);
          }
          ASSERT_EQ(picture(image), picture(expected))
              << x0 << "," << y0 << " to " << x1 << "," << y1;
        }
}

TEST(GdiCanvas, PathContinuesFromTheLastPoint) {
  QImage image = whiteImage(6, 4);
  {
    platform::GdiCanvas canvas(image);
    canvas.moveTo(0, 1);
    canvas.lineTo(3, 1);
    canvas.lineTo(3, 3);
    // The new colour applies only to lines drawn after it; the joint at (3,3) comes out red
    // because the red segment starts there.
    canvas.setPenColour(QColor(255, 0, 0));
    canvas.lineTo(5, 3);
  }
  // Each joint is drawn once, by the line that starts there.
  EXPECT_EQ(picture(image), (Rows{"......", "####..", "...#..", "...rr."}));
}

TEST(GdiCanvas, RectangleLeavesOutRightAndBottom) {
  // The same rectangle given with its corners swapped must draw the same picture.
  for (const QRect corners : {QRect(QPoint(1, 1), QPoint(5, 4)), QRect(QPoint(5, 4), QPoint(1, 1))}) {
    QImage image = whiteImage(7, 6);
    {
      platform::GdiCanvas canvas(image);
      canvas.setBrushColour(QColor(255, 0, 0));
      canvas.rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
    }
    // From (1,1) to (5,4), the outline covers columns 1..4 and rows 1..3, and the interior takes
    // the brush colour; column 5 and row 4 stay white.
    EXPECT_EQ(picture(image), (Rows{".......", ".####..", ".#rr#..", ".####..", ".......", "......."}));
  }
}

TEST(GdiCanvas, FillAndFrameUseTheBrush) {
  QImage image = whiteImage(6, 5);
  {
    platform::GdiCanvas canvas(image);
    canvas.setBrushColour(QColor(255, 0, 0));
    // fillRect(0,0,2,2) fills columns 0..1 and rows 0..1, with the right and bottom edges left
    // out.
    canvas.fillRect(0, 0, 2, 2);
    canvas.fillRect(3, 3, 3, 5);  // empty: nothing
    canvas.setBrushColour(QColor(0, 0, 0));
    // frameRect draws a one-pixel outline in the brush colour, not the pen colour, here over
    // columns 2..5 and rows 1..4.
    canvas.frameRect(2, 1, 6, 5);
  }
  EXPECT_EQ(picture(image), (Rows{"rr....", "rr####", "..#..#", "..#..#", "..####"}));
}

TEST(GdiCanvas, DrawPutsThePictureAtItsCorner) {
  QImage icon(3, 2, QImage::Format_RGB32);
  icon.fill(kRed);
  QImage image = whiteImage(5, 4);
  {
    platform::GdiCanvas canvas(image);
    canvas.draw(icon, 1, 1);
    canvas.draw(icon, -2, 3);  // partly outside
    // Corners at the ends of the int range draw nothing and must not wrap round onto the image.
    canvas.draw(icon, INT_MAX - 1, 0);
    canvas.draw(icon, INT_MIN, 0);
  }
  // The picture placed at -2,3 leaves only one pixel on the image, at column 0 of row 3.
  EXPECT_EQ(picture(image), (Rows{".....", ".rrr.", ".rrr.", "r...."}));
}

TEST(GdiCanvas, EverythingIsClippedToTheImage) {
  QImage image = whiteImage(5, 5);
  {
    platform::GdiCanvas canvas(image);
    canvas.moveTo(-3, -3);
    // The diagonal from (-3,-3) to (8,8) crosses the image on (0,0) through (4,4).
    canvas.lineTo(8, 8);
    // Far-off end points cost nothing and land where they should.
    canvas.moveTo(INT_MIN, 4);
    canvas.lineTo(INT_MAX, 4);
    canvas.moveTo(2, INT_MAX);
    canvas.lineTo(2, INT_MIN);
    canvas.setBrushColour(QColor(255, 0, 0));
    // The rectangle's interior that falls on the image, column 4 of row 0, takes the brush colour.
    canvas.rectangle(3, -10, INT_MAX, 2);
  }
  // The rectangle's outline: its left column 3 and bottom row 1; the rest off the image.
  EXPECT_EQ(picture(image), (Rows{"#.##r", ".####", "..#..", "..##.", "#####"}));
}

TEST(GdiCanvas, NullImageIgnoresEverything) {
  QImage image;
  QImage icon(2, 2, QImage::Format_RGB32);
  platform::GdiCanvas canvas(image);
  canvas.moveTo(0, 0);
  canvas.lineTo(10, 10);
  canvas.rectangle(0, 0, 5, 5);
  canvas.fillRect(0, 0, 5, 5);
  canvas.frameRect(0, 0, 5, 5);
  canvas.draw(icon, 0, 0);
  // The pen still moves on a null image, so its position is the last lineTo's end point.
  EXPECT_EQ(canvas.penPosition(), QPoint(10, 10));
  EXPECT_TRUE(image.isNull());
}

}  // namespace
