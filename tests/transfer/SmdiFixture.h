/*
 * Sets up the SMDI test world. SmdiFixture registers two adapters on the manual SimBus and places
 * the simulated sampler at adapter 0, target 2. It then wraps the bus's layer in a RecordingLayer
 * before giving it to the driver, so the driver's request blocks are kept, and it hands the driver
 * a smoother, a stream and a status sink. SetUp places the target before opening the layer.
 * TearDown drains the bus, reports every sampler violation and requires an idle driver.
 * SmdiTransferFixture adds batch sends from a second stream whose Next and Failed callbacks record
 * their ending in ends, and Received keeps what a receive's Done was given.
 */
#pragma once
// The SMDI driver against the simulated sampler on the manual bus: type 1, adapter 0,
// target 2, a smoother and a stream of the test's own, status texts and every request
// block recorded (with the clock's time it was submitted at).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/WaveSmoother.h"
#include "platform/Aspi.h"
#include "platform/MemoryStream.h"
#include "platform/Timers.h"
#include "support/ScriptedDialogs.h"
#include "support/SimSmdiSampler.h"
#include "transfer/SMIDIDriver.h"

namespace testing_support {

// "53 4D 44 49" → bytes.
inline std::vector<uint8_t> hexBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::istringstream in(text);
  // Tokens are split on whitespace and each is parsed as base 16. A token that is not hex makes
  // stoul throw, and a value above 255 is cut to its low byte by the cast.
  for (std::string cell; in >> cell;) bytes.push_back(uint8_t(std::stoul(cell, nullptr, 16)));
  return bytes;
}
// a is taken by value, so the caller's left operand is unchanged and the result is a new vector.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }
// count bytes of `bytes` from `from` on.
inline std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  // There is no bounds check, so from + count must not pass bytes.size().
  return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count)};
}

// Passes every block on and keeps a copy of it as submitted.
class RecordingLayer final : public platform::aspi::Layer {
 public:
  struct Submitted {
    platform::aspi::ExecSrb srb;
    std::vector<uint8_t> dataOut;
    int64_t at = 0;
  };
  explicit RecordingLayer(std::shared_ptr<platform::aspi::Layer> inner) : inner_(std::move(inner)) {}
  uint32_t supportInfo() override { return inner_->supportInfo(); }
  uint32_t inquireAdapter(platform::aspi::AdapterInquirySrb& srb) override {
    return inner_->inquireAdapter(srb);
  }
  uint32_t execute(platform::aspi::ExecSrb& srb) override {
    // The block is copied and stamped with the platform clock before the inner layer runs it. The
    // record therefore shows the block as submitted, not as the inner layer leaves it.
    Submitted s{srb, {}, platform::timers().now()};
    // Outgoing data is copied, BufLen bytes from BufPointer, only for the out direction and only
    // when there is a buffer.
    if ((srb.Flags & platform::aspi::SRB_DIR_OUT) && srb.BufPointer)
      s.dataOut.assign(srb.BufPointer, srb.BufPointer + srb.BufLen);
    submitted.push_back(std::move(s));
    return inner_->execute(srb);
  }
  void close() override { inner_->close(); }
  std::vector<Submitted> submitted;

 private:
  std::shared_ptr<platform::aspi::Layer> inner_;
};

class SmdiFixture : public ::testing::Test {
 public:
  void SetUp() override {
    bus.addAdapter("simhost0");
    bus.addAdapter("simhost1");
    bus.setTarget(0, 2, &sampler);
    layer = std::make_shared<RecordingLayer>(bus.openLayer());
    driver.SetScsiSend(layer);
    // Type 1 at adapter 0, target 2, where SetUp placed the sampler.
    useProfile(1, 0, 2);
    driver.SetStatusPanel([this](const std::string& text) { status.push_back(text); });
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
  }
  void TearDown() override {
    // The bus is drained before violations and idleness are checked, so pending work has finished.
    platform::aspi::SimBus::runUntilIdle();
    for (const std::string& v : sampler.violations()) ADD_FAILURE() << "sampler: " << v;
    EXPECT_TRUE(driver.idle());
  }
  void useProfile(uint8_t type, uint8_t adapter, uint8_t target) {
    transfer::TSamplerProfile profile;
    profile.SamplerType = type;
    profile.HostAdapter = adapter;
    profile.TargetId = target;
    driver.SetProfile(profile);
  }
  static void run() { platform::aspi::SimBus::runUntilIdle(); }

  // The CDBs submitted, as "0A 00 00 00 0E 00".
  std::vector<std::string> cdbs() const {
    std::vector<std::string> out;
    for (const auto& s : layer->submitted) {
      char text[32];
      const auto& c = s.srb.CDBByte;
      // Only the first six CDB bytes are formatted, as "0A 00 00 00 0E 00".
      std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", c[0], c[1], c[2], c[3], c[4], c[5]);
      out.push_back(text);
    }
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : dialogs().boxes()) out.push_back(b.request.text);
    return out;
  }

  platform::aspi::SimBus& bus = platform::aspi::SimBus::manual();
  SimSmdiSampler sampler;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  std::shared_ptr<RecordingLayer> layer;
  transfer::TSMIDIDriver driver;
  std::vector<std::string> status;
};

// What a receive's Done was given.
struct Received {
  int calls = 0;
  std::vector<int64_t> args;
  transfer::ReceiveDoneProc proc() {
    // The lambda holds this, so the Received must outlive the driver's last call. Each call
    // overwrites args, so args shows only the last Done while calls counts them all.
    return [this](uint8_t c, uint32_t r, int32_t n) {
      ++calls;
      args = {c, r, n};
    };
  }
};

class SmdiTransferFixture : public SmdiFixture {
 public:
  // Batch mode, so the end shows as Next or Failed.
  transfer::SampleSend batchSend(const std::vector<uint8_t>& source) {
    // The source is copied into alt, the stream the driver sends from. Number 5 is where the
    // sampler stores the result, which is why the tests read samples().at(5).
    alt.assign(source);
    driver.SetAltStream(&alt);
    transfer::SampleSend send;
    send.Name = "A";
    send.Number = 5;
    send.Length = int32_t(source.size());
    send.Channels = 1;
    send.Rate = 44100;
    send.Batch = true;
    send.RegionOnly = true;
    send.Next = [this] { ends.push_back("next"); };
    send.Failed = [this] { ends.push_back("failed"); };
    return send;
  }
  void holdLoop() {
    // Stores ten bytes as LOOP under number 7, the sample the receive tests ask for.
    sampler.store(7, SimSmdiSampler::sample("LOOP", hexBytes("00 01 02 03 04 05 06 07 08 09")));
  }
  platform::MemoryStream alt;
  std::vector<std::string> ends;
};

}  // namespace testing_support
