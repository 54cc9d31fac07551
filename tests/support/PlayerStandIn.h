#pragma once
// A player for tests that want to see the calls: it keeps the values it is given and
// records every call, in order, as "name(args)". Its device count follows
// BRACKENLOOP_AUDIO: one device when it is "virtual", none otherwise.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/Player.h"

namespace testing_support {

class PlayerStandIn final : public editor::Player {
 public:
  using Log = std::vector<std::string>;

  // The log may outlive the player, so a test can see its release too.
  explicit PlayerStandIn(std::shared_ptr<Log> log = std::make_shared<Log>());
  // Records "Released(N)", N the bytes the stream still held.
  ~PlayerStandIn() override;

  int deviceCount() const override;
  // "Device N" for DeviceID N, recorded as "ProductName(N)".
  std::string ProductName() override;
  void setStream(platform::MemoryStream* stream) override;
  void setFormat(unsigned rate, unsigned channels) override;
  void Open() override;
  bool isOpen() const override { return open_; }
  void PlayRange(int64_t start, int64_t length, bool loop) override;
  // Records "PlayFile(name)" and gives PlayFileResult.
  int16_t PlayFile(const std::string& FileName) override;
  void Stop() override;
  void Reload() override { record("Reload"); }
  void Close() override;
  void SetChannelVolume(int mode) override;
  void setNoResetOnStop(bool on) override { NoResetOnStop = on; }
  uint64_t GetPosition() override { return Position; }
  void setOnWaveoutput(std::function<void()> handler) override {
    OnWaveoutput = std::move(handler);
  }

  // What the stand-in reports as played, and what it was told.
  uint64_t Position = 0;
  int16_t PlayFileResult = 0;
  bool NoResetOnStop = false;
  std::function<void()> OnWaveoutput;

  const Log& calls() const { return *log_; }
  std::shared_ptr<Log> log() const { return log_; }

 private:
  void record(std::string call) { log_->push_back(std::move(call)); }

  std::shared_ptr<Log> log_;
  platform::MemoryStream* stream_ = nullptr;
  bool open_ = false;
};

// A fresh stand-in, for the main block's makePlayer.
inline std::unique_ptr<editor::Player> makePlayerStandIn() {
  return std::make_unique<PlayerStandIn>();
}

}  // namespace testing_support
