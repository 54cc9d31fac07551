#pragma once
// A slider that one turn of the wheel by one notch moves by one single step, whatever the
// desktop's lines per notch; with Ctrl or Shift held, by one page.

#include <QSlider>

class NotchSlider final : public QSlider {
 public:
  NotchSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  int pendingDelta_ = 0;  // what a touchpad has turned short of a whole notch
};
