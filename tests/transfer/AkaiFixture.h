#pragma once
// The Akai driver against the simulated Akai sampler on the manual bus: type 5, adapter 0,
// target 2, a smoother and streams of the test's own, status texts and every request
// block recorded. Sends run in batch mode unless a test says otherwise, so their end
// shows as "next" or "failed".

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/WaveSmoother.h"
#include "platform/Aspi.h"
#include "platform/MemoryStream.h"
#include "support/ScriptedDialogs.h"
#include "support/SimAkaiSampler.h"
#include "transfer/AkaiS2000Driver.h"
#include "transfer/SmdiFixture.h"

namespace testing_support {

struct AkaiRows final : transfer::SampleList {
  std::vector<std::vector<std::string>> rows;
  int rowCount() const override { return int(rows.size()); }
  void addRow(const std::vector<std::string>& cells) override { rows.push_back(cells); }
};

class AkaiFixture : public ::testing::Test {
 public:
  void SetUp() override {
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &sampler);
    layer = std::make_shared<RecordingLayer>(bus.openLayer());
    driver.SetScsiSend(layer);
    transfer::TSamplerProfile profile;
    profile.SamplerType = transfer::AkaiS2000;
    profile.TargetId = 2;
    driver.SetProfile(profile);
    driver.SetStatusPanel([this](const std::string& text) { status.push_back(text); });
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    driver.SetAltStream(&alt);
  }
  void TearDown() override {
    platform::aspi::SimBus::runUntilIdle();
    for (const std::string& v : sampler.violations()) ADD_FAILURE() << "sampler: " << v;
    EXPECT_TRUE(driver.idle());
    EXPECT_FALSE(smoother.Busy);
  }
  static void run() { platform::aspi::SimBus::runUntilIdle(); }

  // "0C 00 00 00 06 00/11": each CDB with its flags.
  std::vector<std::string> trace(size_t from = 0) const {
    std::vector<std::string> out;
    for (size_t i = from; i < layer->submitted.size(); ++i) {
      const auto& c = layer->submitted[i].srb.CDBByte;
      char text[40];
      std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X/%02X", c[0], c[1], c[2], c[3], c[4],
                    c[5], layer->submitted[i].srb.Flags);
      out.push_back(text);
    }
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : dialogs().boxes()) out.push_back(b.request.text);
    return out;
  }
  // Raw data commands submitted (ctl 0x80 on 0C).
  int rawSends() const {
    int n = 0;
    for (const auto& s : layer->submitted) n += s.srb.CDBByte[0] == 0x0C && s.srb.CDBByte[5] == 0x80;
    return n;
  }

  transfer::SampleSend batchSend(const std::vector<uint8_t>& source) {
    alt.assign(source);
    transfer::SampleSend send;
    send.Name = "KICK 1";
    send.Number = 77;  // unused: the sample goes after the last
    send.Length = int32_t(source.size());
    send.Channels = 1;
    send.Rate = 44100;
    send.Batch = true;
    send.RegionOnly = true;
    send.RootKey = 60;
    send.Next = [this] { ends.push_back("next"); };
    send.Failed = [this] { ends.push_back("failed"); };
    return send;
  }

  platform::aspi::SimBus& bus = platform::aspi::SimBus::manual();
  SimAkaiSampler sampler;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  platform::MemoryStream alt;
  std::shared_ptr<RecordingLayer> layer;
  transfer::TAkaiS2000Driver driver;
  std::vector<std::string> status;
  std::vector<std::string> ends;
};

// A ramp of 16-bit little-endian words.
inline std::vector<uint8_t> rampBytes(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 7 + i / 256);
  return out;
}

}  // namespace testing_support
