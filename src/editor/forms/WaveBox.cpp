#include "editor/forms/WaveBox.h"

#include <QPainter>
#include <QResizeEvent>

TWaveBox::TWaveBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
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
  if (OnOverlay) OnOverlay(painter);
}

void TWaveBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the first size change repaints by itself; the window's layout repaints later ones.
  if (!painting_ && !resized_) update();
  resized_ = true;
}
