#pragma once
// A plug-in's input control ports as the host sees them: range (scaled by the sample
// rate where the hint says so), kind, and the start value the DEFAULT hints give.

#include <ladspa.h>

#include <string>
#include <vector>

namespace dxbridge {

struct ControlPort {
  unsigned long index = 0;  // the LADSPA port number
  std::string name;
  bool hasLower = false;
  bool hasUpper = false;
  float lower = 0;
  float upper = 0;
  bool logarithmic = false;
  bool integer = false;
  bool toggled = false;
  float initial = 0;

  // Into the bounds the port has; NaN goes to the start value.
  float clamp(float value) const;
};

// The start value of one port at `rate`: the DEFAULT hint, rounded for INTEGER; without
// a hint the lower bound, else 0; always inside the bounds.
float defaultValue(const LADSPA_PortRangeHint& hint, double rate);

std::vector<ControlPort> inputControlPorts(const LADSPA_Descriptor& plugin, double rate);

}  // namespace dxbridge
