#include "editor/forms/WaveBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

void deliver(const TWaveBox::MouseHandler& handler, QMouseEvent* event) {
  if (handler) handler(*event);
}

}  // namespace

TWaveBox::TWaveBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Without it no move arrives unless a button is held, and the hover search never runs.
  setMouseTracking(true);
}

void TWaveBox::paintEvent(QPaintEvent* /*event*/) { DoLockedPaint(); }

void TWaveBox::DoLockedPaint() {
  if (painting_) return;
  painting_ = true;
  // Cleared on every way out, a throwing handler included.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{painting_};
  if (OnPaint) OnPaint(*this);
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (picture_ && !picture_->isNull()) painter.drawImage(0, 0, *picture_);
  for (const Overlay& overlay : overlays_) overlay(painter);
}

void TWaveBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the first size change repaints by itself; the window's layout repaints later ones.
  if (!painting_ && !resized_) update();
  resized_ = true;
}

void TWaveBox::mousePressEvent(QMouseEvent* event) { deliver(OnMouseDown, event); }
void TWaveBox::mouseMoveEvent(QMouseEvent* event) { deliver(OnMouseMove, event); }
void TWaveBox::mouseReleaseEvent(QMouseEvent* event) { deliver(OnMouseUp, event); }
// The second press of a double click still is a press, as it was before the click.
void TWaveBox::mouseDoubleClickEvent(QMouseEvent* event) {
  deliver(OnMouseDown, event);
  deliver(OnDblClick, event);
}
