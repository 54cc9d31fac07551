#pragma once
// What the test plug-ins share: a descriptor with one audio input and output copied
// through, and room for more ports.

#include <ladspa.h>

#include <string>
#include <vector>

namespace testladspa {

struct Port {
  LADSPA_PortDescriptor kind;
  std::string name;
  LADSPA_PortRangeHint hint{0, 0, 0};
};

// Ports stay owned by the plug-in, as long as the library.
struct Plugin {
  LADSPA_Descriptor descriptor{};
  std::string label, name;
  std::vector<LADSPA_PortDescriptor> kinds;
  std::vector<const char*> names;
  std::vector<LADSPA_PortRangeHint> hints;
  std::vector<Port> ports;
};

// Audio in is port 0, audio out port 1, then `extra`; runs copy in to out.
void describe(Plugin& plugin, unsigned long id, std::string label, std::string name,
              std::vector<Port> extra = {});

// The instance of describe's plug-ins: every port's buffer by number.
struct Instance {
  std::vector<LADSPA_Data*> ports;
  unsigned long rate = 0;
};
LADSPA_Handle instantiateCopy(const LADSPA_Descriptor* d, unsigned long rate);
void connectCopy(LADSPA_Handle handle, unsigned long port, LADSPA_Data* where);
void runCopy(LADSPA_Handle handle, unsigned long frames);
void cleanupCopy(LADSPA_Handle handle);

}  // namespace testladspa
