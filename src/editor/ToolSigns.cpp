/*
 * Draws the mouse tools' signs with QPainter. drawPointer fills a fixed arrow outline with ink
 * inside a white rim. drawToolSign picks a sign by number and draws it with a 2-pixel ink pen and
 * no fill, and drawPadlock serves both padlock signs.
 */
#include "editor/ToolSigns.h"

#include <QPainter>
#include <QPainterPath>

namespace editor {

namespace {

void drawPadlock(QPainter& painter, bool open) {
  painter.drawRect(14, 21, 12, 9);
  // At 16 the shackle spans x 16..24 over the body's 14..26; at 20 it is shifted 4 pixels right,
  // so one leg leaves the body.
  const int shackleLeft = open ? 20 : 16;
  // Qt measures arc angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
  // ellipse.
  painter.drawArc(shackleLeft, 14, 8, 12, 0, 180 * 16);
}

}  // namespace

void drawPointer(QPainter& painter, const QColor& ink) {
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
  painter.setBrush(ink);
  painter.drawPath(arrow);
}

void drawToolSign(QPainter& painter, int n, const QColor& ink) {
  painter.setPen(QPen(ink, 2));
  painter.setBrush(Qt::NoBrush);
  // Any n outside 1..8 falls through to the cross of sign 9.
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
      // fillRect ignores the empty brush and paints a solid ink strip at the square's top edge.
      painter.fillRect(17, 14, 8, 5, ink);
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

}  // namespace editor
