/*
 * Maps a control port's value to a slider position and back, on a linear or geometric 0–1000
 * scale, or directly on the port's integer range.
 */
#include "SliderScale.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace dxbridge {

SliderScale::SliderScale(const ControlPort& port) {
  const double start = port.initial;
  const double span = std::max(1.0, std::fabs(start));
  // With no bounds and initial 5, span is 5, so low_ is 0 and high_ is 10; with only an upper
  // bound of 3, low_ is min(5, 3) − 5 = −2.
  low_ = port.hasLower ? port.lower : std::min(start, port.hasUpper ? double(port.upper) : start) - span;
  high_ = port.hasUpper ? port.upper : std::max(start, low_) + span;
  if (high_ < low_) high_ = low_;
  integer_ = port.integer;
  geometric_ = port.logarithmic && port.hasLower && port.lower > 0 && high_ > low_;
  if (integer_) {
    minimum_ = platform::RoundHalfEven<int>(std::ceil(low_));
    maximum_ = std::max(minimum_, platform::RoundHalfEven<int>(std::floor(high_)));
  }
}

float SliderScale::valueAt(int position) const {
  if (integer_) return float(std::clamp(position, minimum_, maximum_));
  const double t = double(std::clamp(position, 0, kSliderSteps)) / kSliderSteps;
  if (geometric_) return float(low_ * std::pow(high_ / low_, t));
  return float(low_ + (high_ - low_) * t);
}

int SliderScale::positionOf(float value) const {
  if (integer_) return std::clamp(platform::RoundHalfEven<int>(value), minimum_, maximum_);
  if (high_ <= low_) return 0;
  const double v = std::clamp(double(value), low_, high_);
  // Geometric example: low_ 1, high_ 100 and value 10 give t 0.5, which is position 500.
  const double t = geometric_ ? std::log(v / low_) / std::log(high_ / low_)
                              : (v - low_) / (high_ - low_);
  return std::clamp(platform::RoundHalfEven<int>(t * kSliderSteps), 0, kSliderSteps);
}

}  // namespace dxbridge
