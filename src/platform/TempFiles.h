#pragma once
// Unique scratch files: created exclusively (never an existing file, never through a
// planted symlink), readable and writable by the owner only. The object owns the open
// descriptor; whether the file is removed afterwards is up to the caller.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class TempFile {
 public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Closes the descriptor; the file stays.
  ~TempFile();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Closes the descriptor; false when the close reported an error (lost data).
  bool close();
  // Closes and deletes the file; false when it could not be deleted.
  bool remove();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// A new empty file named prefix + a unique part + suffix in folder. Fails (nullopt) when
// the folder cannot take it or prefix or suffix hold a '/'.
std::optional<TempFile> createTempFileIn(const std::filesystem::path& folder,
                                         std::string_view prefix, std::string_view suffix = {});
// The same in the system's temporary folder (QDir::tempPath()); nullopt when there is no
// such folder.
std::optional<TempFile> createTempFile(std::string_view prefix, std::string_view suffix = {});

}  // namespace platform
