/*
 * Keeps a crash record in a cache folder. The constructor moves a path left in the scanning file
 * into the skip file and loads that list. aboutToLoad records each library before it is opened,
 * and the destructor removes the record once the scan ends normally.
 */
#include "ScanGuard.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace dxbridge {
namespace {

// A missing file reads as empty text.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::filesystem::path ScanGuard::defaultFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "Brackenloop";
  const std::filesystem::path home(QFile::encodeName(QDir::homePath()).toStdString());
  return home / ".cache" / "Brackenloop";
}

ScanGuard::ScanGuard(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  // The leftover path is appended before the skip file is read, so it is already skipped in this
  // same scan.
  if (std::filesystem::exists(scanningFile(), ignored)) {
    const std::string crashed = readText(scanningFile());
    if (!crashed.empty()) std::ofstream(skipFile(), std::ios::app) << crashed << '\n';
    std::filesystem::remove(scanningFile(), ignored);
  }
  std::istringstream lines(readText(skipFile()));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) skip_.insert(line);
}

ScanGuard::~ScanGuard() {
  std::error_code ignored;
  std::filesystem::remove(scanningFile(), ignored);
}

void ScanGuard::aboutToLoad(const std::string& path) {
  // Written and closed before the load: a crash in it leaves the whole path behind.
  std::ofstream(scanningFile(), std::ios::binary | std::ios::trunc) << path;
}

}  // namespace dxbridge
