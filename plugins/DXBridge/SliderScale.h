#pragma once
// Where a port's value stands on its page's slider.

#include "ControlPorts.h"

namespace dxbridge {

constexpr int kSliderSteps = 1000;

// Slider positions of one port and back: 1000 steps (geometric for a logarithmic port
// with a positive lower bound), one per integer for an integer port; an unbounded side
// is ranged around the start value.
class SliderScale {
 public:
  explicit SliderScale(const ControlPort& port);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  float valueAt(int position) const;
  // The nearest step to value.
  int positionOf(float value) const;

 private:
  bool integer_ = false;
  bool geometric_ = false;
  double low_ = 0, high_ = 1;
  int minimum_ = 0, maximum_ = kSliderSteps;
};

}  // namespace dxbridge
