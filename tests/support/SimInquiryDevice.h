#pragma once
// A simulated SCSI target that answers INQUIRY with the identity it is given, as many
// bytes as the request allows (at most `length`), and CHECK CONDITION with ILLEGAL
// REQUEST to any other command.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Aspi.h"

namespace testing_support {

class SimInquiryDevice final : public platform::aspi::SimTarget {
 public:
  // vendor, product and revision are padded or cut to 8, 16 and 4 bytes.
  SimInquiryDevice(uint8_t deviceType, std::string vendor, std::string product,
                   std::string revision, size_t length = 96);

  platform::aspi::TargetReply execute(const platform::aspi::Command& command) override;
  int commands() const { return commands_; }

 private:
  std::vector<uint8_t> reply_;
  int commands_ = 0;
};

}  // namespace testing_support
