#pragma once
// The names a save writes. A name splits at its last "/" into folder and file-name
// part; the extension runs from the last "." of the file-name part, and a leading "."
// (a hidden file) is no extension. Dots in folder names never count.

#include <optional>
#include <string>

namespace exporting {

struct NameParts {
  std::string folder;     // up to and with the last "/", or empty
  std::string stem;       // the file-name part without its extension
  std::string extension;  // with its dot, or empty
};

NameParts splitName(const std::string& name);
// The file-name part: stem and extension.
std::string fileNamePart(const std::string& path);

// The save dialogs' rule on a change of filter: the name box's extension becomes
// `extension` (with its dot), one is added when there is none, an empty box stays empty.
std::string withFilterExtension(const std::string& text, const std::string& extension);

// The name Save As offers under a filter: the file-name part of the current file up to
// its last "." (all of it when it has none) with the filter's extension on it, so that
// the dialog's extension rule leaves it whole; nothing when the file-name part is empty.
std::optional<std::string> saveAsOfferedName(const std::string& currentFile,
                                             const std::string& extension);

// A single-file save writes exactly the chosen name: the one the overwrite prompt
// confirmed and the one Save As records.
std::string singleFileName(const std::string& chosen);

// A file of a series or of one channel pass: folder + stem + `insert` + the chosen
// extension (`fallbackExtension` when there is none), always inside the chosen folder.
std::string insertedFileName(const std::string& chosen, const std::string& insert,
                             const std::string& fallbackExtension);

// Segment file k: folder + stem + k padded with "0" to `width` digits + suffix + the
// chosen extension (".wav" when there is none), always inside the chosen folder.
std::string segmentFileName(const std::string& chosen, int k, int width,
                            const std::string& suffix);

// k in decimal, padded on the left with "0" to `width` digits.
std::string paddedNumber(int k, int width);

// Digits of a number of segment files (the pass's SegmentCount + 1).
int numberWidth(int count);

// The folder a dialog starts in after a save to `chosen`: its folder part without the
// trailing "/" ("/" itself for a file at the root), empty for a bare name.
std::string folderOf(const std::string& chosen);

}  // namespace exporting
