/*
 * Builds one INQUIRY answer when constructed, at least 36 bytes long. Each command bumps
 * commands_. A six-byte-or-longer INQUIRY gets that answer cut to the allocation length in CDB
 * bytes 3–4. Anything else gets CHECK CONDITION with 18 bytes of fixed-format sense.
 */
#include "support/SimInquiryDevice.h"

#include <algorithm>

namespace testing_support {

namespace {
// Writes exactly width bytes: longer text is cut and shorter text is padded with spaces.
void put(std::vector<uint8_t>& bytes, size_t at, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? uint8_t(text[i]) : ' ';
}
}  // namespace

SimInquiryDevice::SimInquiryDevice(uint8_t deviceType, std::string vendor, std::string product,
                                   std::string revision, size_t length)
    : reply_(std::max<size_t>(length, 36), 0) {
  reply_[0] = deviceType;
  reply_[2] = 2;  // SCSI-2
  reply_[3] = 2;  // response data format
  // E.g. the default 96-byte reply gives 91, the count of bytes after byte 4.
  reply_[4] = uint8_t(reply_.size() - 5);  // additional length
  put(reply_, 8, 8, vendor);
  put(reply_, 16, 16, product);
  put(reply_, 32, 4, revision);
}

platform::aspi::TargetReply SimInquiryDevice::execute(const platform::aspi::Command& command) {
  ++commands_;
  platform::aspi::TargetReply reply;
  if (command.cdb.size() >= 6 && command.cdb[0] == 0x12) {
    const size_t asked = size_t(command.cdb[3]) << 8 | command.cdb[4];
    reply.data.assign(reply_.begin(), reply_.begin() + std::min(asked, reply_.size()));
    return reply;
  }
  reply.status = 0x02;
  reply.sense.assign(18, 0);
  reply.sense[0] = 0x70;
  reply.sense[2] = 0x05;  // ILLEGAL REQUEST
  reply.sense[7] = 10;
  reply.sense[12] = 0x20;  // invalid command operation code
  return reply;
}

}  // namespace testing_support
