#pragma once
// Finding the machine's LADSPA plug-ins: each absolute folder of LADSPA_PATH, its *.so
// in name order, every descriptor of each. Listed are those the host can set up (a run
// function, one or two audio inputs and outputs), each UniqueID once (the first found),
// ordered by name (UTF-8 bytes) then UniqueID. Libraries stay loaded: some misbehave
// when unloaded.

#include <ladspa.h>

#include <string>
#include <vector>

namespace dxbridge {

class ScanGuard;

constexpr size_t kMaxPlugins = 32767;

struct PluginEntry {
  const LADSPA_Descriptor* descriptor = nullptr;
  std::u16string name;
};

// The folders of a LADSPA_PATH value (nullptr: unset, the usual two); empty and relative
// entries are ignored, so the working folder is never searched.
std::vector<std::string> ladspaFolders(const char* value);

struct AudioPorts {
  int inputs = 0;
  int outputs = 0;
};
AudioPorts audioPortsOf(const LADSPA_Descriptor& plugin);
bool canBeHosted(const LADSPA_Descriptor& plugin);

std::vector<PluginEntry> scanPlugins(const std::vector<std::string>& folders, ScanGuard& guard);

}  // namespace dxbridge
