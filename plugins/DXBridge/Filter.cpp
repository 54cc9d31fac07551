/*
 * Decides how a plug-in's audio ports serve the document's channels, and builds a Filter.
 * setupFilter checks the format and picks a plan. It then collects the control ports with atomic
 * values set to their start values, plus the class identifier and page tabs. Last, it proves a
 * Graph can be built from the filter before handing it over.
 */
#include "Filter.h"

#include <optional>

#include "Clsid.h"
#include "Graph.h"

namespace dxbridge {
namespace {

std::vector<std::u16string> tabsFor(size_t controls) {
  // Ceiling division. With no controls, pages is 0 and the list of tabs is empty.
  const size_t pages = (controls + kControlsPerPage - 1) / kControlsPerPage;
  if (pages == 1) return {u"Settings"};
  std::vector<std::u16string> tabs;
  for (size_t p = 1; p <= pages; ++p) {
    const std::string number = std::to_string(p);
    tabs.push_back(u"Settings " + std::u16string(number.begin(), number.end()));
  }
  return tabs;
}

}  // namespace

std::optional<FilterPlan> planFor(AudioPorts ports, int channels) {
  if (ports.outputs < 1 || ports.outputs > 2) return std::nullopt;
  // Matching input count. Otherwise, a stereo document with a one-input plug-in gets the plan
  // whose first field is 2. Any other input count is refused, as are output counts outside one or
  // two.
  if (ports.inputs == channels) return FilterPlan{1, ports.outputs, ports.outputs};
  if (channels == 2 && ports.inputs == 1) return FilterPlan{2, 2, ports.outputs};
  return std::nullopt;
}

std::vector<float> Filter::currentValues() const {
  std::vector<float> out;
  // Each value is read atomically on its own, so the set is not one snapshot if another thread
  // writes meanwhile.
  for (size_t i = 0; i < controls.size(); ++i) out.push_back(values[i].load());
  return out;
}

FilterSetup setupFilter(const PluginEntry& plugin, SampleFormat format) {
  // Only 16 bits, a positive rate and one or two channels get as far as the plug-in.
  if (format.bits != 16 || format.rate <= 0 || format.channels < 1 || format.channels > 2)
    return {kBadFormat, nullptr};
  const LADSPA_Descriptor& d = *plugin.descriptor;
  const std::optional<FilterPlan> plan = planFor(audioPortsOf(d), format.channels);
  if (!plan) return {kRefused, nullptr};
  auto filter = std::make_unique<Filter>();
  filter->descriptor = &d;
  filter->format = format;
  filter->plan = *plan;
  filter->controls = inputControlPorts(d, format.rate);
  // Sized to the controls, then set to each port's start value below.
  filter->values = std::make_unique<std::atomic<float>[]>(filter->controls.size());
  for (size_t i = 0; i < filter->controls.size(); ++i)
    filter->values[i] = filter->controls[i].initial;
  filter->clsid = clsidOf(d.UniqueID, d.Label);
  filter->tabs = tabsFor(filter->controls.size());
  // The trial takes the path every run takes (instantiate, connect, activate, then
  // deactivate and clean up): some plug-ins cannot be cleaned up without activation.
  if (!Graph(*filter).ok()) return {kNoInstance, nullptr};
  return {kReady, std::move(filter)};
}

}  // namespace dxbridge
