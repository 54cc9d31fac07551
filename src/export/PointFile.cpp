/*
 * Converts the point table to and from its fixed-size file: a 32-bit little-endian count, then
 * kSavedRecords records. decodePointFile refuses short files, counts outside 0..kMaxPoints and
 * points that have another tag or are out of order. It then drops points past this sample's end
 * and resets the sentinels. A mono sample gets tag 1 on every point. readPointFile reads only the
 * raw bytes.
 */
#include "export/PointFile.h"

#include <algorithm>

#include "analysis/RiffFile.h"
#include "platform/Bytes.h"

namespace exporting {

namespace {

// The records follow the 4-byte count.
constexpr int64_t kRecordsOffset = 4;

const uint8_t* recordAt(const std::vector<uint8_t>& bytes, int i) {
  return bytes.data() + kRecordsOffset + int64_t(i) * doc::kRecordBytes;
}

bool isPointTag(uint8_t channel) { return channel == 1 || channel == 2; }

// Tags and order of the points a file claims, before anything is trimmed.
bool pointsInOrder(const doc::PointTable& points, int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    if (!isPointTag(points[size_t(i)].Channel)) return false;
    if (i > 1 && points[size_t(i)].Position < points[size_t(i - 1)].Position) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> encodePointFile(int32_t count, const doc::PointTable& points) {
  // The buffer starts zero-filled, and every saved record is written whatever the count is.
  std::vector<uint8_t> bytes(size_t(kPointFileBytes), 0);
  platform::writeLE32(bytes.data(), uint32_t(count));
  for (int i = 0; i < doc::kSavedRecords; ++i)
    doc::encodePoint(points[size_t(i)],
                     bytes.data() + kRecordsOffset + int64_t(i) * doc::kRecordBytes);
  return bytes;
}

std::optional<PointFileTable> decodePointFile(const std::vector<uint8_t>& bytes,
                                              int64_t sampleSize, uint16_t sampleChannels) {
  // A short file is refused; anything past the fixed size is ignored.
  if (int64_t(bytes.size()) < kPointFileBytes) return std::nullopt;
  PointFileTable table;
  table.count = int32_t(platform::readLE32(bytes.data()));
  if (table.count < 0 || table.count > doc::kMaxPoints) return std::nullopt;
  for (int i = 0; i < doc::kSavedRecords; ++i)
    table.points[size_t(i)] = doc::decodePoint(recordAt(bytes, i));
  if (!pointsInOrder(table.points, table.count)) return std::nullopt;

  const uint32_t end = doc::toPosition(sampleSize);
  int32_t i = 1;
  while (i <= table.count && table.points[size_t(i)].Position <= end) ++i;
  table.count = i - 1;
  // A file from another sample brings its own sentinels; these are this sample's.
  table.points[0].Position = 0;
  // The end sentinel goes right after the last point kept.
  table.points[size_t(table.count + 1)].Position = end;
  if (sampleChannels == 1)
    for (int32_t k = 1; k <= table.count; ++k) table.points[size_t(k)].Channel = 1;
  return table;
}

std::optional<std::vector<uint8_t>> readPointFile(const std::string& path) {
  analysis::RiffFile file;
  if (!file.open(path)) return std::nullopt;
  // At most the fixed size is read; a short result is refused later by decodePointFile.
  const int64_t wanted = std::min(file.fileSize(), kPointFileBytes);
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(wanted, 0)));
  // The buffer is trimmed to the bytes actually read.
  bytes.resize(size_t(file.read(bytes.data(), int64_t(bytes.size()))));
  return bytes;
}

}  // namespace exporting
