#pragma once
// A preset's file: "ladspa-preset 1", "id=<UniqueID>", then "<port>=<value>" for each
// input control port, one a line. Its name comes from the preset's name alone (hex of
// the UTF-8 of the case-folded name), so no name can reach outside its folder.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ControlPorts.h"

namespace dxbridge {

// "<hex>.preset"; empty for an empty name.
std::string presetFileName(std::string_view presetName);

std::string formatPreset(unsigned long uniqueId, const std::vector<ControlPort>& ports,
                         const std::vector<float>& values);

// The values by position in `ports`, clamped to each port's range; ports the file does
// not name keep theirs. Nullopt when the header or id differ or any line does not parse
// (an unknown or repeated port, a value that is not a finite number).
std::optional<std::vector<std::pair<size_t, float>>> parsePreset(
    std::string_view text, unsigned long uniqueId, const std::vector<ControlPort>& ports);

}  // namespace dxbridge
