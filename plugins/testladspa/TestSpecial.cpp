// Plug-ins for the host's edge cases: 9 controls covering the range hints (and a control
// output), one whose instantiate gives null, one whose run crashes, and one whose run
// leaves the rounding mode upward (and gives silence when it was not started under the
// default rounding).

#include <cfenv>
#include <cstdlib>
#include <deque>

#include "LadspaTestPlugin.h"

namespace {

using testladspa::Port;

// Control ports, input and output, as LADSPA port descriptors combine them.
constexpr LADSPA_PortDescriptor kControlIn = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
constexpr LADSPA_PortDescriptor kControlOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL;
constexpr int kBoth = LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE;

// There are ten ports: nine control inputs and one control output. Each entry gives its hint
// flags, then the lower and upper bound. By the LADSPA default rules, "Low" gives 25 (0.75·0 +
// 0.25·100) and "Low log" gives 10, the geometric blend of 1 and 10000. "Middle rate" is scaled by
// the sample rate. "Clamped 440" asks for 440, above its bound of 200. "No default" is bounded
// only below, so its 0 upper bound is unused.
std::vector<Port> everyHint() {
  return {
      {kControlIn, "Minimum", {kBoth | LADSPA_HINT_DEFAULT_MINIMUM, 1, 5}},
      {kControlIn, "Low", {kBoth | LADSPA_HINT_DEFAULT_LOW, 0, 100}},
      {kControlIn, "Low log", {kBoth | LADSPA_HINT_LOGARITHMIC | LADSPA_HINT_DEFAULT_LOW, 1, 10000}},
      {kControlIn, "Middle rate", {kBoth | LADSPA_HINT_SAMPLE_RATE | LADSPA_HINT_DEFAULT_MIDDLE, 0, 0.5f}},
      {kControlIn, "High integer", {kBoth | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_HIGH, 0, 10}},
      {kControlIn, "Maximum", {kBoth | LADSPA_HINT_DEFAULT_MAXIMUM, -3, 3}},
      {kControlIn, "Toggle", {LADSPA_HINT_TOGGLED | LADSPA_HINT_DEFAULT_1, 0, 0}},
      {kControlIn, "Clamped 440", {kBoth | LADSPA_HINT_DEFAULT_440, 0, 200}},
      {kControlOut, "Latency", {0, 0, 0}},
      {kControlIn, "No default", {LADSPA_HINT_BOUNDED_BELOW, -2, 0}},
  };
}

// This instantiate always fails, so the host has to cope with a null handle.
LADSPA_Handle noInstance(const LADSPA_Descriptor*, unsigned long) { return nullptr; }

void crashingRun(LADSPA_Handle, unsigned long) { std::abort(); }

// The rounding mode is read before copying. Port 1 is zeroed if the mode on entry was not
// round-to-nearest, and FE_UPWARD is always left set. So a second run with no restore in between
// gives silence.
void roundingUpRun(LADSPA_Handle handle, unsigned long frames) {
  const bool fromDefault = std::fegetround() == FE_TONEAREST;
  testladspa::runCopy(handle, frames);
  auto* instance = static_cast<testladspa::Instance*>(handle);
  if (!fromDefault)
    for (unsigned long i = 0; i < frames; ++i) instance->ports[1][i] = 0;
  std::fesetround(FE_UPWARD);
}

// The list is built once. It is a deque because emplace_back keeps earlier elements in place, and
// the host holds pointers to their descriptors. Each override comes after describe, because
// describe fills the descriptor whose function it replaces.
std::deque<testladspa::Plugin>& plugins() {
  static std::deque<testladspa::Plugin> made;
  if (made.empty()) {
    testladspa::describe(made.emplace_back(), 9901, "special_controls", "Special controls",
                         everyHint());
    testladspa::describe(made.emplace_back(), 9902, "special_null", "Special no instance");
    made.back().descriptor.instantiate = noInstance;
    testladspa::describe(made.emplace_back(), 9903, "special_crash", "Special crash");
    made.back().descriptor.run = crashingRun;
    testladspa::describe(made.emplace_back(), 9904, "special_round", "Special rounding up");
    made.back().descriptor.run = roundingUpRun;
  }
  return made;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(
    unsigned long index) {
  // Index 4 and above gives null, which ends a host's scan.
  if (index >= plugins().size()) return nullptr;
  return &plugins()[index].descriptor;
}
