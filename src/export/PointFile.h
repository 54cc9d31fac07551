#pragma once
// Point files (".blp"): the found-point table as it lies in memory, with no header of its
// own: FoundCount (signed 32-bit little-endian), then records 0..8192 of 12 bytes each.
// 98,320 bytes whatever the count; records past the end sentinel carry what they held.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"

namespace exporting {

constexpr int64_t kPointFileBytes = 4 + int64_t(doc::kSavedRecords) * doc::kRecordBytes;
static_assert(kPointFileBytes == 98320);

std::vector<uint8_t> encodePointFile(int32_t count, const doc::PointTable& points);

struct PointFileTable {
  int32_t count = 0;
  doc::PointTable points{};  // records 0..8192 as read, the end sentinel at count + 1
};

// The table a load puts in place, or nothing when the bytes are no point file: fewer than
// 98,320 bytes, a count outside 0..8192, a tag other than 1 or 2 or a position below the
// one before among records 1..count. Points past sampleSize are dropped (the first of them
// becomes the end sentinel), record 0 is put at 0 and the end sentinel at sampleSize; in a
// mono sample every point's tag becomes 1. Bytes past 98,320 are ignored.
std::optional<PointFileTable> decodePointFile(const std::vector<uint8_t>& bytes,
                                              int64_t sampleSize, uint16_t sampleChannels);

// The file's first 98,320 bytes, read as the wave reader reads: a regular file only,
// opened without blocking, so a FIFO or a device answers at once. Nothing when it cannot
// be read.
std::optional<std::vector<uint8_t>> readPointFile(const std::string& path);

}  // namespace exporting
