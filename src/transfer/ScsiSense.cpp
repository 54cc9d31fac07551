#include "transfer/ScsiSense.h"

#include <algorithm>

namespace transfer {

namespace {

// The byte at `at`, or 0 when the data end first.
uint8_t byteAt(std::span<const uint8_t> bytes, size_t at) { return at < bytes.size() ? bytes[at] : 0; }

}  // namespace

std::optional<SenseData> readSense(std::span<const uint8_t> sense) {
  if (sense.empty()) return std::nullopt;
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x70 || code == 0x71) {
    if (sense.size() < 3) return std::nullopt;
    // The header's eight bytes, then as many as byte 7 says follow.
    const size_t valid = sense.size() < 8 ? sense.size() : std::min<size_t>(sense.size(), 8 + sense[7]);
    const std::span<const uint8_t> whole = sense.first(valid);
    return SenseData{uint8_t(sense[2] & 0x0F), byteAt(whole, 12), byteAt(whole, 13)};
  }
  if (code == 0x72 || code == 0x73) {
    if (sense.size() < 2) return std::nullopt;
    return SenseData{uint8_t(sense[1] & 0x0F), byteAt(sense, 2), byteAt(sense, 3)};
  }
  return std::nullopt;
}

std::optional<SenseData> senseOf(const platform::aspi::ExecSrb& srb) {
  const size_t length = std::min<size_t>(srb.SenseLen, srb.SenseArea.size());
  return readSense(std::span<const uint8_t>(srb.SenseArea.data(), length));
}

}  // namespace transfer
