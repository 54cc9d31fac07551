/*
 * describe fills a Plugin's port list and its parallel kind, name and hint arrays, then points the
 * descriptor's fields into those members. A Plugin must therefore stay in place and unchanged
 * while hosts use its descriptor. The four callbacks keep each instance's port buffers in an
 * Instance owned through the LADSPA handle.
 */
#include "LadspaTestPlugin.h"

namespace testladspa {

void describe(Plugin& plugin, unsigned long id, std::string label, std::string name,
              std::vector<Port> extra) {
  plugin.label = std::move(label);
  plugin.name = std::move(name);
  plugin.ports = {{LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO, "Input"},
                  {LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO, "Output"}};
  for (Port& port : extra) plugin.ports.push_back(std::move(port));
  // The pointer arrays are built only after ports is complete, since a later push_back could
  // reallocate it and leave the stored name pointers dangling.
  for (const Port& port : plugin.ports) {
    plugin.kinds.push_back(port.kind);
    plugin.names.push_back(port.name.c_str());
    plugin.hints.push_back(port.hint);
  }
  LADSPA_Descriptor& d = plugin.descriptor;
  d.UniqueID = id;
  d.Label = plugin.label.c_str();
  d.Name = plugin.name.c_str();
  d.Maker = "Brackenloop tests";
  d.Copyright = "None";
  d.PortCount = plugin.ports.size();
  d.PortDescriptors = plugin.kinds.data();
  d.PortNames = plugin.names.data();
  d.PortRangeHints = plugin.hints.data();
  d.instantiate = instantiateCopy;
  d.connect_port = connectCopy;
  d.run = runCopy;
  d.cleanup = cleanupCopy;
}

LADSPA_Handle instantiateCopy(const LADSPA_Descriptor* d, unsigned long rate) {
  auto* instance = new Instance;
  // One null slot per port until connect_port fills it.
  instance->ports.assign(d->PortCount, nullptr);
  instance->rate = rate;
  return instance;
}

void connectCopy(LADSPA_Handle handle, unsigned long port, LADSPA_Data* where) {
  auto* instance = static_cast<Instance*>(handle);
  // Port numbers past PortCount are ignored.
  if (port < instance->ports.size()) instance->ports[port] = where;
}

void runCopy(LADSPA_Handle handle, unsigned long frames) {
  auto* instance = static_cast<Instance*>(handle);
  // Ports 0 and 1 must both be connected before a run.
  for (unsigned long i = 0; i < frames; ++i) instance->ports[1][i] = instance->ports[0][i];
}

void cleanupCopy(LADSPA_Handle handle) { delete static_cast<Instance*>(handle); }

}  // namespace testladspa
