#pragma once
// A library that crashes the scan must not crash every later start. Before each library
// is loaded its path goes into <cache>/ladspa-scanning, removed when the scan ends; a
// scan that finds that file left over adds the path to <cache>/ladspa-skip, and no path
// in that list is loaded again.

#include <filesystem>
#include <set>
#include <string>

namespace dxbridge {

class ScanGuard {
 public:
  // $XDG_CACHE_HOME/Brackenloop (an absolute XDG_CACHE_HOME), else ~/.cache/Brackenloop.
  static std::filesystem::path defaultFolder();

  // Takes a left-over path into the skip list and reads the list.
  explicit ScanGuard(std::filesystem::path folder);
  // The scan ended: nothing is being loaded.
  ~ScanGuard();
  ScanGuard(const ScanGuard&) = delete;
  ScanGuard& operator=(const ScanGuard&) = delete;

  bool skipped(const std::string& path) const { return skip_.count(path) != 0; }
  void aboutToLoad(const std::string& path);

 private:
  std::filesystem::path scanningFile() const { return folder_ / "ladspa-scanning"; }
  std::filesystem::path skipFile() const { return folder_ / "ladspa-skip"; }

  std::filesystem::path folder_;
  std::set<std::string> skip_;
};

}  // namespace dxbridge
