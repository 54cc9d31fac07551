/*
 * Paints a fixed-size push button through the style and passes each mouse event on to the owner's
 * handlers; down_ alone decides the sunken look.
 */
#include "editor/forms/LocatorButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

LocatorButton::LocatorButton(const QString& caption, const QString& hint, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kWidth, kHeight);
  setToolTip(hint);
  setStatusTip(hint);
}

void LocatorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = caption_;
  option.state |= down_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

void LocatorButton::mousePressEvent(QMouseEvent* event) {
  // Only a left press looks sunken, but every press reaches OnMouseDown.
  down_ = event->button() == Qt::LeftButton;
  update();
  if (OnMouseDown) OnMouseDown(*event);
}

void LocatorButton::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(*event);
}

void LocatorButton::mouseReleaseEvent(QMouseEvent* event) {
  // Any release raises the button, whichever button was let go.
  down_ = false;
  update();
  if (OnMouseUp) OnMouseUp(*event);
}
