#pragma once
// Named presets of the set-up plug-in: a file <folder>/<CLSID>/<hex>.preset, and a text
// value of that name under HKCU "Software\DirectShow\Presets\<CLSID>" holding the file's
// absolute path, which the program lists and deletes. Loading reads only the file the
// name gives, never a stored path.

#include <cstdint>
#include <string>
#include <string_view>

#include "Filter.h"

namespace dxbridge {

// SetPath's folder without its trailing '/' or '\'.
std::string presetFolderOf(std::string_view dir);

// Nothing is stored (false) when no folder is set or the file cannot be written; a file
// that was there then stays as it was.
bool savePreset(const std::string& folder, const Filter& filter, std::string_view name);
// 0 when the values were read; non-zero when the value is absent, the file missing or
// unreadable, or its text does not parse for this plug-in.
int32_t loadPreset(const std::string& folder, Filter& filter, std::string_view name);

}  // namespace dxbridge
