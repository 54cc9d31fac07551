// The point-file load on any bytes, as Open Point File runs it: the input as a ".blp"
// file, then padded with zeros to a whole table (so short seeds reach the checks past
// the size), each read and decoded into a mono and a stereo sample. An accepted table
// must be one the display can walk: a count in 0..8192, the sentinels at 0 and at the
// sample's end, points tagged 1 or 2 in ascending order within the sample.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "export/PointFile.h"

using fuzzing::require;

namespace {

void checkTable(const exporting::PointFileTable& table, int64_t sampleSize, uint16_t channels) {
  require(table.count >= 0 && table.count <= doc::kMaxPoints, "a count outside 0..8192");
  require(table.points[0].Position == 0, "the start sentinel is not at 0");
  require(table.points[size_t(table.count + 1)].Position == uint32_t(sampleSize),
          "the end sentinel is not at the sample's end");
  for (int32_t i = 1; i <= table.count; ++i) {
    const doc::TPointRecord& point = table.points[size_t(i)];
    require(point.Position <= uint32_t(sampleSize), "a point past the sample");
    require(point.Position >= table.points[size_t(i - 1)].Position, "points out of order");
    require(point.Channel == 1 || (channels == 2 && point.Channel == 2),
            "a point with a tag the sample cannot have");
  }
}

void load(const std::vector<uint8_t>& bytes) {
  const std::filesystem::path file = fuzzing::scratchFolder() / "input.blp";
  fuzzing::writeFile(file, bytes.data(), bytes.size());
  const std::optional<std::vector<uint8_t>> read = exporting::readPointFile(file.string());
  require(read.has_value(), "a regular file was not read");
  require(read->size() == std::min<size_t>(bytes.size(), size_t(exporting::kPointFileBytes)),
          "the read is not the file's first 98,320 bytes");
  struct Sample {
    int64_t size;
    uint16_t channels;
  };
  for (const Sample sample : {Sample{350, 1}, Sample{176400, 2}}) {
    const auto table = exporting::decodePointFile(*read, sample.size, sample.channels);
    if (table) checkTable(*table, sample.size, sample.channels);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  load(bytes);
  if (bytes.size() < size_t(exporting::kPointFileBytes)) {
    bytes.resize(size_t(exporting::kPointFileBytes), 0);
    load(bytes);
  }
  return 0;
}
