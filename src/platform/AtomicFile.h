#pragma once
// Replacing a small file so that a reader or a crash sees either the old contents or
// the new, never a mix: a temporary file beside it, flushed to disk, renamed over it.

#include <filesystem>
#include <string_view>

namespace platform {

// Creates the folder when missing. False when any step fails; the old file then stays
// as it was and no temporary file is left behind. An existing file keeps its mode (a new
// one is its owner's only); a symbolic link stays a link to the replaced file.
bool replaceFileDurably(const std::filesystem::path& target, std::string_view contents);

}  // namespace platform
