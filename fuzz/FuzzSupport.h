#pragma once
// What the fuzz targets share: a broken invariant ends the run where libFuzzer keeps the
// input, and each process has a folder of its own for the files it hands the program.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace fuzzing {

// Prints what broke and aborts, so the input is kept as a crash.
[[noreturn]] void fail(const char* what);
inline void require(bool holds, const char* what) {
  if (!holds) fail(what);
}

// Below the temporary folder ($TMPDIR), made on first use and removed at exit.
const std::filesystem::path& scratchFolder();

void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size);
std::vector<uint8_t> readFile(const std::filesystem::path& file);

}  // namespace fuzzing
