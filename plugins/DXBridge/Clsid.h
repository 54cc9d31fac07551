#pragma once
// A plug-in's class identifier: "LADSPA-<UniqueID>-<Label>", every character of the
// label outside [A-Za-z0-9_-] as '_', so it is safe as a folder and a registry key name.

#include <string>

namespace dxbridge {

std::string clsidOf(unsigned long uniqueId, const char* label);

}  // namespace dxbridge
