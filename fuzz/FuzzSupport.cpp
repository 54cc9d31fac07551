/*
 * Shared helpers for the fuzz targets: fail prints the broken invariant to stderr and aborts,
 * scratchFolder makes one temporary folder per process on first use and removes it at exit, and
 * writeFile and readFile move whole byte buffers into and out of files.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fuzzing {

void fail(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

namespace {

std::filesystem::path makeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "blfuzz-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, so pattern becomes the new folder's name.
  require(::mkdtemp(pattern.data()) != nullptr, "no scratch folder could be made");
  return pattern;
}

void removeScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = makeScratchFolder();
  // Registered after the folder's name exists, so it runs before that name goes.
  static const bool removedAtExit = std::atexit(removeScratchFolder) == 0;
  (void)removedAtExit;
  return folder;
}

void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  // Checking the stream after flush catches a failed open as well as a short write.
  require(bool(out.flush()), "the input could not be written to its file");
}

std::vector<uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzzing
