/*
 * Loads the library for this one call and reports a missing library or a missing export in an
 * error box instead of notifying, so nothing is sent in either case.
 */
#include "export/FileIONotifier.h"

#include <filesystem>

#include "platform/Dialogs.h"
#include "platform/Library.h"

namespace exporting {

void notifyNewInstrument(const std::string& path) {
  const std::optional<platform::Library> library = platform::Library::load("FileIO.dll");
  if (!library) {
    platform::messageBox(platform::BoxIcon::Error, kFileIoMissingText);
    return;
  }
  auto* notify = library->function<void(const char*)>("NotifyGSAppOfNewInstrument");
  if (!notify) {
    platform::messageBox(platform::BoxIcon::Error, kFileIoExportMissingText);
    return;
  }
  std::error_code ec;
  // When the path cannot be made absolute, the error code is set and the path goes to the library
  // as given.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  notify(ec ? path.c_str() : absolute.c_str());
}

}  // namespace exporting
