#include "editor/forms/NotchSlider.h"

#include <QWheelEvent>

#include <cstdlib>

namespace {

constexpr int kNotch = 120;  // eighths of a degree

}  // namespace

void NotchSlider::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!isEnabled()) return;
  const QPoint angle = event->angleDelta();
  // Up, or right on a horizontal wheel, raises the value, as Qt's own sliders do.
  int delta = std::abs(angle.x()) > std::abs(angle.y()) ? -angle.x() : angle.y();
  if (event->inverted()) delta = -delta;
  pendingDelta_ += delta;
  const int notches = pendingDelta_ / kNotch;
  pendingDelta_ -= notches * kNotch;
  const bool byPage = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  const SliderAction raise = byPage ? SliderPageStepAdd : SliderSingleStepAdd;
  const SliderAction lower = byPage ? SliderPageStepSub : SliderSingleStepSub;
  for (int i = 0; i < std::abs(notches); ++i) triggerAction(notches > 0 ? raise : lower);
}
