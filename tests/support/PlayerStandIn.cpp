/*
 * Records each call made on the player as a "name(args)" string in a log shared through a
 * shared_ptr, so a test can read it after the player is gone. Besides the log it keeps only
 * whether it is open, the stream pointer and the public values tests set or read.
 */
#include "support/PlayerStandIn.h"

#include <cstdlib>
#include <cstring>

namespace testing_support {

PlayerStandIn::PlayerStandIn(std::shared_ptr<Log> log) : log_(std::move(log)) {}

PlayerStandIn::~PlayerStandIn() {
  // The stream's size at release, or 0 when setStream was never called.
  record("Released(" + std::to_string(stream_ ? stream_->size() : 0) + ")");
}

int PlayerStandIn::deviceCount() const {
  const char* audio = std::getenv("BRACKENLOOP_AUDIO");
  // Only the exact value "virtual" gives one device; unset or any other value gives none.
  return audio && std::strcmp(audio, "virtual") == 0 ? 1 : 0;
}

std::string PlayerStandIn::ProductName() {
  record("ProductName(" + std::to_string(DeviceID) + ")");
  return "Device " + std::to_string(DeviceID);
}

void PlayerStandIn::setStream(platform::MemoryStream* stream) {
  stream_ = stream;
  record("setStream");
}

void PlayerStandIn::setFormat(unsigned rate, unsigned channels) {
  record("setFormat(" + std::to_string(rate) + "," + std::to_string(channels) + ")");
}

void PlayerStandIn::Open() {
  open_ = true;
  record("Open");
}

void PlayerStandIn::PlayRange(int64_t start, int64_t length, bool loop) {
  record("PlayRange(" + std::to_string(start) + "," + std::to_string(length) + "," +
         (loop ? "loop" : "once") + ")");
}

int16_t PlayerStandIn::PlayFile(const std::string& FileName) {
  record("PlayFile(" + FileName + ")");
  // Returns whatever the test put in PlayFileResult, 0 by default.
  return PlayFileResult;
}

void PlayerStandIn::Stop() { record("Stop"); }

void PlayerStandIn::Close() {
  open_ = false;
  record("Close");
}

void PlayerStandIn::SetChannelVolume(int mode) {
  // Volume calls while closed leave no record, so the log shows only those made between Open and
  // Close.
  if (!open_) return;
  record("SetChannelVolume(" + std::to_string(mode) + ")");
}

}  // namespace testing_support
