#pragma once
// A posting INQUIRY request block for the SCSI layer tests: length bytes into buffer from
// target on adapter 0.

#include <cstdint>

#include "platform/Aspi.h"

namespace testing_support {

inline platform::aspi::ExecSrb inquirySrb(uint8_t target, uint8_t* buffer, uint8_t length = 96) {
  platform::aspi::ExecSrb srb;
  srb.Flags = platform::aspi::SRB_POSTING | platform::aspi::SRB_DIR_IN;
  srb.Target = target;
  srb.BufLen = length;
  srb.BufPointer = buffer;
  srb.CDBByte = {0x12, 0, 0, 0, length, 0};
  return srb;
}

}  // namespace testing_support
