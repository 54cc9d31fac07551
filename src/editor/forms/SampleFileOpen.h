#pragma once
// How the main window opens a file until the load command exists: the format check,
// then the read into the document, with the program's message for every file it
// cannot open.

#include <cstdint>
#include <optional>
#include <string>

struct OpenedSample {
  std::string fileName;  // the name without its folder
  std::string formatLabel;
  std::string sizeLabel;
  int64_t sampleSize = 0;
};

// Nothing after a message box: the file is missing, or not one the editor opens.
std::optional<OpenedSample> openSampleFile(const std::string& path);
