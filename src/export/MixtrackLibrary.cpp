/*
 * Loads the library and both of its exports or throws EDllInitError. The object returned keeps the
 * library handle, which the function pointers rely on.
 */
#include "export/MixtrackLibrary.h"

#include <optional>

namespace exporting {

MixtrackLibrary MixtrackLibrary::load() {
  std::optional<platform::Library> library = platform::Library::load(kMixtrackLibrary);
  if (!library) throw EDllInitError("Error #1 initialising BL.DLL file! Reinstall Brackenloop.");
  auto* init = library->function<InitFunction>("InitTrkAssets");
  auto* write = library->function<WriteFunction>("WriteTrkFile");
  if (!init || !write)
    throw EDllInitError("Error #2 initialising BL.DLL file! Reinstall Brackenloop.");
  return MixtrackLibrary(std::move(*library), init, write);
}

}  // namespace exporting
