/*
 * Compares paths by their canonical form, so two spellings of one file match. Only existing,
 * unlisted paths are added, on top of the list. AddRecentFile then has the window redraw the list.
 */
#include "analysis/RecentFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/DocumentHost.h"
#include "analysis/LoadFileDate.h"

namespace analysis {

namespace {

// The canonical form of a path that resolves, else its lexical normal form.
std::filesystem::path comparable(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  // A path that does not resolve, such as a missing file, compares by its normal written form, so
  // "a/./b" equals "a/b".
  if (error) return std::filesystem::path(path).lexically_normal();
  return resolved;
}

}  // namespace

int RecentFiles::find(const std::string& path) const {
  const std::filesystem::path wanted = comparable(path);
  for (int i = 0; i < kCount; ++i) {
    const std::string& entry = entries_[size_t(i)];
    // Empty slots are skipped, so they never match.
    if (!entry.empty() && comparable(entry) == wanted) return i;
  }
  return -1;
}

bool RecentFiles::add(const std::string& path) {
  if (path.empty() || !fileExists(path) || contains(path)) return false;
  // Entries 0..2 shift down one place, and the last entry is dropped.
  std::move_backward(entries_.begin(), entries_.end() - 1, entries_.end());
  entries_.front() = path;
  return true;
}

void RecentFiles::exchangeWithFirst(int index) {
  // at() throws for an index outside 0..3.
  std::swap(entries_.at(size_t(index)), entries_.front());
}

RecentFiles& recentFiles() {
  static RecentFiles list;
  return list;
}

void AddRecentFile(const std::string& path) {
  recentFiles().add(path);
  documentHost().refreshRecentFiles();
}

}  // namespace analysis
