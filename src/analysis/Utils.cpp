/*
 * Helpers for the exporters: counting the points in use between the locators, and making and
 * printing a random version 4 GUID.
 */
#include "analysis/Utils.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "analysis/Document.h"
#include "platform/Bytes.h"

namespace analysis {

int32_t CountRegionSegments() {
  const int32_t last = doc::SegmentCount;
  int32_t i = 1;
  while (i <= last && int64_t(doc::SegmentPoints[size_t(i)].Position) <= doc::LeftLocator) ++i;
  int32_t count = 0;
  for (; i <= last && int64_t(doc::SegmentPoints[size_t(i)].Position) < doc::RightLocator; ++i)
    ++count;
  return count;
}

bool NewGuid(Guid& guid) {
  size_t filled = 0;
  while (filled < guid.size()) {
    const ssize_t got = getrandom(guid.data() + filled, guid.size() - filled, 0);
    // getrandom may fill only part of the buffer or be interrupted, so the loop retries until all
    // 16 bytes are filled.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += size_t(got);
  }
  guid[7] = uint8_t((guid[7] & 0x0F) | 0x40);  // Data3's high nibble: version 4
  guid[8] = uint8_t((guid[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  return true;
}

std::string guidText(const Guid& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                unsigned(platform::readLE32(guid.data())),
                unsigned(platform::readLE16(guid.data() + 4)),
                unsigned(platform::readLE16(guid.data() + 6)), guid[8], guid[9], guid[10],
                guid[11], guid[12], guid[13], guid[14], guid[15]);
  return text;
}

}  // namespace analysis
