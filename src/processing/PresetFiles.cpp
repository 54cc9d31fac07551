/*
 * Finds the presets folder from the environment and vets a file before deletion by its real
 * location.
 */
#include "processing/PresetFiles.h"

#include <cstdlib>

#include <algorithm>
#include <system_error>

namespace processing {

namespace fs = std::filesystem;

fs::path presetsFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to HOME.
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home ? home : "/") / ".local" / "share";
  }
  return base / "Brackenloop" / "Presets" / "";
}

bool presetFileDeletable(const fs::path& file, const fs::path& presetsFolder) {
  std::error_code error;
  // symlink_status does not follow a final link, so a link named as a preset fails even when it
  // points inside.
  if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, error))) return false;
  // canonical resolves links and ".." above the file, so the check judges where the path really
  // goes; any error refuses.
  const fs::path real = fs::canonical(file, error);
  if (error) return false;
  const fs::path folder = fs::canonical(presetsFolder, error);
  if (error) return false;
  // Inside: the folder's parts are a proper prefix of the file's.
  const auto [f, p] = std::mismatch(real.begin(), real.end(), folder.begin(), folder.end());
  return p == folder.end() && f != real.end();
}

}  // namespace processing
