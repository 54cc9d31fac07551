// A preset file's text on any bytes, as LoadPersistData reads it, for a plug-in with
// controls of every kind of range. A text is refused or gives values inside each port's
// range, each port at most once; what it gave, written as a save writes it, reads back
// to the same values.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "PresetFile.h"

using fuzzing::require;

namespace {

constexpr unsigned long kId = 9901;

dxbridge::ControlPort port(unsigned long index, bool hasLower, float lower, bool hasUpper,
                           float upper, float initial) {
  dxbridge::ControlPort p;
  p.index = index;
  p.hasLower = hasLower;
  p.lower = lower;
  p.hasUpper = hasUpper;
  p.upper = upper;
  p.initial = initial;
  return p;
}

const std::vector<dxbridge::ControlPort>& ports() {
  static const std::vector<dxbridge::ControlPort> made{
      port(0, true, -70, true, 70, 0),        port(2, true, 1, true, 10000, 10),
      port(3, true, 0, false, 0, 100),        port(4, false, 0, true, 0.5f, 0),
      port(7, false, 0, false, 0, 440),       port(11, true, 0, true, 0, 0),
      port(4294967295ul, true, -1e30f, true, 1e30f, 1)};
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = dxbridge::parsePreset(text, kId, ports());
  if (!parsed) return 0;

  std::vector<float> values;
  for (const dxbridge::ControlPort& p : ports()) values.push_back(p.initial);
  std::vector<bool> seen(ports().size(), false);
  for (const auto& [position, value] : *parsed) {
    require(position < ports().size(), "a value for no port");
    require(!seen[position], "a port given twice");
    seen[position] = true;
    const dxbridge::ControlPort& p = ports()[position];
    require(std::isfinite(value), "a value that is no number");
    require(!p.hasLower || value >= p.lower, "a value below its port's range");
    require(!p.hasUpper || value <= p.upper, "a value above its port's range");
    values[position] = value;
  }

  const std::string saved = dxbridge::formatPreset(kId, ports(), values);
  const auto again = dxbridge::parsePreset(saved, kId, ports());
  require(again.has_value(), "a saved preset does not read back");
  require(again->size() == ports().size(), "a saved preset lost a port");
  for (const auto& [position, value] : *again)
    require(value == values[position], "a saved value reads back different");
  return 0;
}
