/*
 * Derives each input control port's bounds and start value from its LADSPA range hint. boundsOf
 * multiplies both bounds by the rate when the SAMPLE_RATE hint is set. hinted picks a value from
 * the DEFAULT bits. defaultValue rounds that for INTEGER ports and clamps it. inputControlPorts
 * makes one ControlPort per input control port in port order, keeping the LADSPA index beside it.
 */
#include "ControlPorts.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace dxbridge {
namespace {

struct Bounds {
  bool hasLower, hasUpper;
  double lower, upper;
};

Bounds boundsOf(const LADSPA_PortRangeHint& hint, double rate) {
  const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
  // For example, an upper bound of 0.5 at 44100 Hz becomes 22050.
  const double scale = LADSPA_IS_HINT_SAMPLE_RATE(d) ? rate : 1.0;
  return {LADSPA_IS_HINT_BOUNDED_BELOW(d) != 0, LADSPA_IS_HINT_BOUNDED_ABOVE(d) != 0,
          hint.LowerBound * scale, hint.UpperBound * scale};
}

// lower·(1 − w) + upper·w, geometric on a logarithmic scale where both ends are positive.
double between(const Bounds& b, double w, bool logarithmic) {
  // For example, MIDDLE of 20..20000 is √(20 × 20000) ≈ 632.5 on a logarithmic scale but 10010
  // linearly. A non-positive end falls back to linear.
  if (logarithmic && b.lower > 0 && b.upper > 0)
    return std::exp(std::log(b.lower) * (1 - w) + std::log(b.upper) * w);
  return b.lower * (1 - w) + b.upper * w;
}

double clampTo(const Bounds& b, double value) {
  if (b.hasUpper) value = std::min(value, b.upper);
  if (b.hasLower) value = std::max(value, b.lower);
  return value;
}

double hinted(const LADSPA_PortRangeHint& hint, const Bounds& b) {
  const LADSPA_PortRangeHintDescriptor d = hint.HintDescriptor;
  const bool log = LADSPA_IS_HINT_LOGARITHMIC(d) != 0;
  const bool both = b.hasLower && b.hasUpper;
  // Used whenever the hint asks for a bound the port lacks, and for no DEFAULT hint at all.
  const double unhinted = b.hasLower ? b.lower : 0.0;
  switch (d & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM: return unhinted;
    case LADSPA_HINT_DEFAULT_LOW: return both ? between(b, 0.25, log) : unhinted;
    case LADSPA_HINT_DEFAULT_MIDDLE: return both ? between(b, 0.5, log) : unhinted;
    case LADSPA_HINT_DEFAULT_HIGH: return both ? between(b, 0.75, log) : unhinted;
    case LADSPA_HINT_DEFAULT_MAXIMUM: return b.hasUpper ? b.upper : unhinted;
    case LADSPA_HINT_DEFAULT_0: return 0;
    case LADSPA_HINT_DEFAULT_1: return 1;
    case LADSPA_HINT_DEFAULT_100: return 100;
    case LADSPA_HINT_DEFAULT_440: return 440;
    default: return unhinted;
  }
}

}  // namespace

float ControlPort::clamp(float value) const {
  // NaN would pass through min and max unchanged, so it is replaced here first.
  if (std::isnan(value)) return initial;
  if (hasUpper) value = std::min(value, upper);
  if (hasLower) value = std::max(value, lower);
  return value;
}

float defaultValue(const LADSPA_PortRangeHint& hint, double rate) {
  const Bounds b = boundsOf(hint, rate);
  double value = hinted(hint, b);
  // Rounding comes before the clamp, so the result stays inside the bounds even when a bound is
  // not a whole number.
  if (LADSPA_IS_HINT_INTEGER(hint.HintDescriptor)) value = double(platform::RoundHalfEven(value));
  return float(clampTo(b, value));
}

std::vector<ControlPort> inputControlPorts(const LADSPA_Descriptor& plugin, double rate) {
  std::vector<ControlPort> ports;
  for (unsigned long i = 0; i < plugin.PortCount; ++i) {
    const LADSPA_PortDescriptor kind = plugin.PortDescriptors[i];
    if (!LADSPA_IS_PORT_CONTROL(kind) || !LADSPA_IS_PORT_INPUT(kind)) continue;
    const LADSPA_PortRangeHint& hint = plugin.PortRangeHints[i];
    const Bounds b = boundsOf(hint, rate);
    ControlPort port;
    port.index = i;
    // A missing names array or a null entry gives an empty name.
    port.name = plugin.PortNames && plugin.PortNames[i] ? plugin.PortNames[i] : "";
    port.hasLower = b.hasLower;
    port.hasUpper = b.hasUpper;
    port.lower = float(b.lower);
    port.upper = float(b.upper);
    port.logarithmic = LADSPA_IS_HINT_LOGARITHMIC(hint.HintDescriptor) != 0;
    port.integer = LADSPA_IS_HINT_INTEGER(hint.HintDescriptor) != 0;
    port.toggled = LADSPA_IS_HINT_TOGGLED(hint.HintDescriptor) != 0;
    port.initial = defaultValue(hint, rate);
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace dxbridge
