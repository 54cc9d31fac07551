#pragma once
// A RIFF file read back as a tree, for checking what a bank writer wrote: each chunk
// with its id, the list or form type of a "RIFF" or "LIST", its offset in the file, the
// size its header gives and its data. Written apart from the writer; tests only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RiffChunk {
  std::string id;
  std::string type;       // "RIFF" and "LIST" only
  int64_t offset = 0;     // of the id
  uint32_t size = 0;      // as the header says
  std::vector<uint8_t> data;  // after the size field (for lists, after the type)
  std::vector<RiffChunk> children;

  // The first child with this id, or this list type for "LIST" children given as
  // "LIST:type"; a '/' walks further down.
  const RiffChunk* find(const std::string& path) const;
  std::vector<const RiffChunk*> all(const std::string& idOrList) const;
  uint16_t u16(size_t at) const;
  uint32_t u32(size_t at) const;
};

// Nullopt with `error` set when a size runs past its parent or the file.
std::optional<RiffChunk> readRiff(const std::vector<uint8_t>& file, std::string* error = nullptr);

}  // namespace testing_support
