#pragma once
// What Debian's python3-mido reads from a .syx file (tests/support/syxinfo.py through
// /usr/bin/python3): the messages it finds, each with its length and whether it is one
// system-exclusive block, F0, data bytes below 80h, F7. A reader that cannot run gives
// a reason, for a skip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct MidoSyxMessage {
  size_t length = 0;  // F0 and F7 included
  bool framed = false;
  bool operator==(const MidoSyxMessage&) const = default;
};
struct MidoSyxResult {
  std::string skipReason;  // set when python3 or mido is missing
  std::string error;       // set when the reader failed
  std::vector<MidoSyxMessage> messages;
  // The lengths, for comparing with a list worked out by hand.
  std::vector<size_t> lengths() const;
  bool allFramed() const;
};
MidoSyxResult midoReadSyx(const std::string& path);
// The same for bytes, written to a .syx file of a temporary folder first.
MidoSyxResult midoReadSyx(const std::vector<uint8_t>& syx);

}  // namespace testing_support
