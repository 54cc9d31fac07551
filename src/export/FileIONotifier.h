#pragma once
// Tells the GigaSampler application of a new instrument through its library, loaded by
// name for the call and released after it. The program ships its own library, whose
// call does nothing; a missing library or export is said in a box.

#include <string>

namespace exporting {

inline constexpr const char* kFileIoMissingText = "Dll not found - please reinstall Brackenloop!";
inline constexpr const char* kFileIoExportMissingText = "Error - please reinstall Brackenloop!";

// `path` made absolute; once the file is complete at its name.
void notifyNewInstrument(const std::string& path);

}  // namespace exporting
