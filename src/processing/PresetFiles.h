#pragma once
// Where the plug-ins' preset files live, and the one check a preset's file passes before
// Delete removes it: the stored text may name any path, and only a file of our own
// Presets folder may go.

#include <filesystem>

namespace processing {

// $XDG_DATA_HOME/Brackenloop/Presets/ (~/.local/share when XDG_DATA_HOME is unset).
std::filesystem::path presetsFolder();

// A regular file (not a link) whose canonical path lies inside `presetsFolder`.
bool presetFileDeletable(const std::filesystem::path& file,
                         const std::filesystem::path& presetsFolder);

}  // namespace processing
