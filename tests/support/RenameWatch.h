#pragma once
// Counts, through inotify, the files renamed into one folder while it watches: how often
// a file written by a temporary file and a rename was replaced; and names the files that
// were written to under a name of the folder (an unnamed file written to is in none).

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace testing_support {

class RenameWatch {
 public:
  explicit RenameWatch(const std::filesystem::path& folder);
  ~RenameWatch();
  RenameWatch(const RenameWatch&) = delete;
  RenameWatch& operator=(const RenameWatch&) = delete;

  bool watching() const { return wd_ >= 0; }
  // Renames onto that name so far.
  int renamesOnto(const std::string& name);
  // The names written to so far.
  std::set<std::string> namesWritten();

 private:
  void drain();
  int fd_ = -1;
  int wd_ = -1;
  std::map<std::string, int> counts_;
  std::set<std::string> written_;
};

}  // namespace testing_support
