#pragma once
// The reopen list: four full paths, most recent first. The window shows them (an empty
// entry hides its item) and the settings keep them; both read and write the paths here.

#include <array>
#include <string>

namespace analysis {

class RecentFiles {
 public:
  static constexpr int kCount = 4;

  const std::string& at(int index) const { return entries_.at(size_t(index)); }
  void set(int index, std::string path) { entries_.at(size_t(index)) = std::move(path); }
  const std::array<std::string, kCount>& entries() const { return entries_; }

  // True when an entry names the same file: the same canonical path where both
  // resolve, else the same path as written. Case counts, as it does on Linux.
  bool contains(const std::string& path) const { return find(path) >= 0; }
  // The first entry that names the same file, or -1.
  int find(const std::string& path) const;
  // An existing file that is not listed goes on top and the last entry drops off; a
  // listed one keeps its place. False when nothing changed.
  bool add(const std::string& path);
  // A reopen click: the entry and the first one change places.
  void exchangeWithFirst(int index);

 private:
  std::array<std::string, kCount> entries_;
};

// The main window's list.
RecentFiles& recentFiles();

// Adds the path (an empty one adds nothing) and has the window show the list again.
void AddRecentFile(const std::string& path);

}  // namespace analysis
