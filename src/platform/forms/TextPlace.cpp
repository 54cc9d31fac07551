#include "platform/forms/TextPlace.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

Qt::Alignment alignmentOf(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->alignment();
  return Qt::AlignLeft | Qt::AlignVCenter;  // how a check box and a radio button draw
}

// The start of a span of `grown` that keeps the designed span's edge or centre.
int grownStart(int start, int designed, int grown, bool keepEnd, bool keepCentre) {
  if (keepEnd) return start + designed - grown;
  if (keepCentre) return start - (grown - designed) / 2;
  return start;
}

// Moves a span of `size` at `start` inside [0, room) where it fits; else to 0.
int inside(int start, int size, int room) { return std::max(0, std::min(start, room - size));
}

}  // namespace

void placeText(QWidget* control, const QRect& designed) {
  const QSize wanted = control->sizeHint();
  const QSize grown = designed.size().expandedTo(wanted);
  const Qt::Alignment align = alignmentOf(control);
  int x = grownStart(designed.x(), designed.width(), grown.width(),
                     align.testFlag(Qt::AlignRight), align.testFlag(Qt::AlignHCenter));
  int y = grownStart(designed.y(), designed.height(), grown.height(),
                     align.testFlag(Qt::AlignBottom), align.testFlag(Qt::AlignVCenter));
  const QWidget* parent = control->parentWidget();
  if (parent && parent->rect().contains(designed)) {
    x = inside(x, grown.width(), parent->width());
    y = inside(y, grown.height(), parent->height());
  }
  control->setGeometry(QRect(QPoint(x, y), grown));
}

}  // namespace platform
