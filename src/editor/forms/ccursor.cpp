#include "editor/forms/ccursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "editor/EditState.h"
#include "editor/MouseTools.h"

namespace {

constexpr int kSize = 32;

// Every cursor points with a small arrow from its top-left corner, the hot spot.
void drawPointer(QPainter& painter) {
  QPainterPath arrow;
  arrow.moveTo(0, 0);
  arrow.lineTo(0, 11);
  arrow.lineTo(3, 8);
  arrow.lineTo(6, 12);
  arrow.lineTo(8, 11);
  arrow.lineTo(5, 7);
  arrow.lineTo(9, 7);
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::black);
  painter.drawPath(arrow);
}

void drawPadlock(QPainter& painter, bool open) {
  painter.drawRect(14, 21, 12, 9);
  const int shackleLeft = open ? 20 : 16;
  painter.drawArc(shackleLeft, 14, 8, 12, 0, 180 * 16);
}

// The tool's own sign, below and right of the pointer.
void drawSign(QPainter& painter, int n) {
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::NoBrush);
  switch (n) {
    case 1:  // add
      painter.drawLine(21, 14, 21, 28);
      painter.drawLine(14, 21, 28, 21);
      break;
    case 2:  // enable / disable
      painter.drawEllipse(14, 14, 14, 14);
      painter.drawLine(16, 26, 26, 16);
      break;
    case 3:  // lock / unlock
      drawPadlock(painter, false);
      break;
    case 4:  // zoom
      painter.drawEllipse(13, 13, 10, 10);
      painter.drawLine(22, 22, 29, 29);
      break;
    case 5:  // silence / reverse
      painter.drawLine(13, 21, 29, 21);
      painter.drawLine(13, 21, 17, 17);
      painter.drawLine(29, 21, 25, 25);
      break;
    case 6:  // copy / paste
      painter.drawRect(13, 13, 9, 11);
      painter.drawRect(18, 18, 9, 11);
      break;
    case 7:  // save segment
      painter.drawRect(14, 14, 14, 14);
      painter.fillRect(17, 14, 8, 5, Qt::black);
      break;
    case 8:  // over a point's icon with the lock tool
      drawPadlock(painter, true);
      break;
    default:  // 9, over a point's icon with the enable tool
      painter.drawLine(15, 15, 27, 27);
      painter.drawLine(27, 15, 15, 27);
      break;
  }
}

QCursor makeCursor(int n) {
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    drawSign(painter, n);
    drawPointer(painter);
  }
  return QCursor(picture, 0, 0);
}

}  // namespace

void TDataModule1::DataModule1Create() {
  for (int n = 1; n <= kCursorCount; ++n) cursors_[size_t(n)] = makeCursor(n);
}

void TDataModule1::start(int16_t n) {
  editor::selectTool(n, paintBox_ ? paintBox_->width() : 0);
  showCursor(editor::ShownCursor);
}

QCursor TDataModule1::cursorFor(int16_t shown) const {
  if (shown >= 1 && shown <= kCursorCount) return cursors_[size_t(shown)];
  if (shown == editor::kMoveCursor) return QCursor(Qt::SplitHCursor);
  if (shown == editor::kPrecisionCursor) return QCursor(Qt::CrossCursor);
  return QCursor(Qt::ArrowCursor);
}

void TDataModule1::showCursor(int16_t shown) const {
  if (paintBox_) paintBox_->setCursor(cursorFor(shown));
}
