#pragma once
// The sense data a target returns with CHECK CONDITION, in either of its two formats:
// fixed (response code 0x70, 0x71: the key in byte 2, ASC and ASCQ in bytes 12 and 13)
// and descriptor (0x72, 0x73: the key in byte 1, ASC and ASCQ in bytes 2 and 3). Linux
// SG_IO hands over whichever the device chose.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/Aspi.h"

namespace transfer {

struct SenseData {
  uint8_t key = 0;   // the low four bits
  uint8_t asc = 0;   // 0 when the data stop before it
  uint8_t ascq = 0;  // likewise
};

constexpr uint8_t kSenseNotReady = 0x02;
constexpr uint8_t kSenseUnitAttention = 0x06;

// Nothing for another response code, or for data too short to hold the key. Fixed-format
// fields past the additional sense length (byte 7) are not read.
std::optional<SenseData> readSense(std::span<const uint8_t> sense);
// The sense area of a completed command, as long as the command asked for.
std::optional<SenseData> senseOf(const platform::aspi::ExecSrb& srb);

}  // namespace transfer
