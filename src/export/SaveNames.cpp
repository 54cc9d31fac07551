/*
 * Builds save names from a split into folder, stem and extension. The other helpers join these
 * parts again with numbers, inserts or new extensions.
 */
#include "export/SaveNames.h"

namespace exporting {

// For example, "/a.b/x.tar.gz" gives folder "/a.b/", stem "x.tar" and extension ".gz", while
// ".hidden" is all stem.
NameParts splitName(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  NameParts parts;
  parts.folder = name.substr(0, fileStart);
  const std::string file = name.substr(fileStart);
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    parts.stem = file;
    return parts;
  }
  parts.stem = file.substr(0, dot);
  parts.extension = file.substr(dot);
  return parts;
}

std::string fileNamePart(const std::string& path) {
  const NameParts parts = splitName(path);
  return parts.stem + parts.extension;
}

// For example, "song.aif" with ".wav" becomes "song.wav", and the folder part is kept.
std::string withFilterExtension(const std::string& text, const std::string& extension) {
  if (text.empty()) return text;
  const NameParts parts = splitName(text);
  return parts.folder + parts.stem + extension;
}

std::optional<std::string> saveAsOfferedName(const std::string& currentFile,
                                             const std::string& extension) {
  const NameParts parts = splitName(currentFile);
  // The offer drops the folder and keeps only the file-name part.
  if (parts.stem.empty()) return std::nullopt;
  return parts.stem + extension;
}

std::string singleFileName(const std::string& chosen) { return chosen; }

std::string insertedFileName(const std::string& chosen, const std::string& insert,
                             const std::string& fallbackExtension) {
  const NameParts parts = splitName(chosen);
  const std::string& extension = parts.extension.empty() ? fallbackExtension : parts.extension;
  return parts.folder + parts.stem + insert + extension;
}

// For example, "/s/kick.aif" with k 7, width 2 and suffix "L" gives "/s/kick07L.aif".
std::string segmentFileName(const std::string& chosen, int k, int width,
                            const std::string& suffix) {
  return insertedFileName(chosen, paddedNumber(k, width) + suffix, ".wav");
}

std::string paddedNumber(int k, int width) {
  std::string number = std::to_string(k);
  // A number already as wide as width or wider is left as it is, so paddedNumber(123, 2) is "123".
  if (int(number.size()) < width) number.insert(0, size_t(width) - number.size(), '0');
  return number;
}

int numberWidth(int count) { return int(std::to_string(count).size()); }

// "a/b/c.wav" gives "a/b". A folder of one character, such as "/" for "/c.wav", is returned
// unchanged.
std::string folderOf(const std::string& chosen) {
  const std::string folder = splitName(chosen).folder;
  if (folder.size() <= 1) return folder;
  return folder.substr(0, folder.size() - 1);
}

}  // namespace exporting
