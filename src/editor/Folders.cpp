#include "editor/Folders.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"

namespace editor {

namespace {

// A relative path would be taken from the working folder, which is no folder the
// user chose.
bool isFolder(const std::filesystem::path& path) {
  std::error_code error;
  return path.is_absolute() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string homeFolder() { return QFile::encodeName(QDir::homePath()).toStdString(); }

std::string existingFolder(const std::string& stored) {
  if (isFolder(stored)) return stored;
  if (analysis::HasFile()) {
    const std::filesystem::path fileFolder = std::filesystem::path(doc::CurrentFile).parent_path();
    if (isFolder(fileFolder)) return fileFolder.string();
  }
  return homeFolder();
}

}  // namespace editor
