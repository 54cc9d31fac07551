// Audio through our host library, against applyplugin where it can say.

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <thread>

#include "BridgeFixture.h"
#include "LadspaReference.h"

namespace processing_testing {
namespace {

namespace fs = std::filesystem;

class HostAudio : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  }
  // Fills the device buffer and delivers bytes of it.
  int32_t deliverSamples(const std::vector<int16_t>& samples, int16_t bytes) {
    void* buffer = bridge->GetDevBuf();
    if (!buffer) return -100;
    std::memcpy(buffer, samples.data(), std::min(samples.size() * 2, size_t(bridge->GetBufferSize())));
    return bridge->Deliver(bytes);
  }
};

TEST_F(HostAudio, TheInverterGivesOneCallbackOnTheCallingThread) {
  scanOnly({systemPlugin("inv_1429.so")});
  ASSERT_EQ(setup(u"Inverter", 1), 0);
  ASSERT_EQ(bridge->Connect(), 0);
  bridge->StartGraph();
  const std::vector<int16_t> in{0, 1000, -1000, 32576, -32768, 32767};
  ASSERT_EQ(deliverSamples(in, 12), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].thread, std::this_thread::get_id());
  EXPECT_EQ(calls()[0].outChannels, 1);
  const std::vector<int16_t> expected{0, -1000, 1000, -32576, 32767, -32767};
  EXPECT_EQ(calls()[0].samples, expected);

  const Reference ref = applyPlugin(folder / "ref", in, {systemPlugin("inv_1429.so"), "inv", {}});
  if (!ref.skip.empty()) GTEST_SKIP() << ref.skip;
  ASSERT_EQ(ref.error, "");
  // applyplugin wraps full scale round; every other sample agrees.
  std::vector<int16_t> wrapped = expected;
  wrapped[4] = -32768;
  EXPECT_EQ(ref.samples, wrapped);
}

TEST_F(HostAudio, WrongDeliveriesFailWithoutACallback) {
  scanOnly({systemPlugin("inv_1429.so")});
  const std::vector<int16_t> in(4096, 7);
  EXPECT_LT(bridge->Deliver(2), 0);  // nothing set up
  bridge->SetSampleParams(16, 44100, 2);
  ASSERT_EQ(bridge->SetupFilter(0, nullptr), 0);
  EXPECT_EQ(bridge->GetDevBuf(), nullptr);
  EXPECT_LT(bridge->Deliver(4), 0);  // not connected
  ASSERT_EQ(bridge->Connect(), 0);
  EXPECT_LT(deliverSamples(in, 4), 0);  // not started
  bridge->StartGraph();
  for (int16_t bytes : {int16_t(0), int16_t(-4), int16_t(2), int16_t(6), int16_t(8196), int16_t(32767)}) {
    SCOPED_TRACE(bytes);
    EXPECT_LT(deliverSamples(in, bytes), 0);
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(deliverSamples(in, 8192), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].samples, std::vector<int16_t>(4096, -7));
  bridge->StopGraph();
  EXPECT_LT(deliverSamples(in, 4), 0);  // stopped: no callback after StopGraph
  bridge->StopGraph();
  bridge->Disconnect();
  bridge->Disconnect();
  EXPECT_LT(bridge->Deliver(4), 0);
  // A new Connect starts afresh; KillFilter takes the graph with it.
  ASSERT_EQ(bridge->Connect(), 0);
  ASSERT_EQ(bridge->Connect(), 0);
  bridge->StartGraph();
  bridge->KillFilter(0);
  bridge->KillFilter(0);
  EXPECT_EQ(bridge->GetDevBuf(), nullptr);
  EXPECT_LT(bridge->Deliver(4), 0);
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(HostAudio, TheDelayKeepsItsStateAcrossBlocks) {
  scanOnly({systemPlugin("delay.so")});
  ASSERT_EQ(setup(u"Simple Delay Line", 1), 0);
  ASSERT_STREQ(bridge->GetCLSID(), "LADSPA-1043-delay_5s");
  storePreset("LADSPA-1043-delay_5s", "Echo", "6563686f.preset",
              "ladspa-preset 1\nid=1043\n0=0.1\n1=1\n");
  ASSERT_EQ(bridge->LoadPersistData("Echo"), 0);
  std::vector<int16_t> in(10000, 0);
  in[100] = 16384;
  in[5000] = -8192;
  const std::vector<Delivered> got = run(in);
  std::vector<size_t> sizes;
  for (const Delivered& call : got) sizes.push_back(call.samples.size() * 2);
  EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 4096, 4096, 3616}));
  std::vector<int16_t> expected(10000, 0);
  expected[4510] = 16384;
  expected[9410] = -8192;
  EXPECT_EQ(joined(got), expected);

  const Reference ref =
      applyPlugin(folder / "ref", in, {systemPlugin("delay.so"), "delay_5s", {"0.1", "1"}});
  if (!ref.skip.empty()) GTEST_SKIP() << ref.skip;
  ASSERT_EQ(ref.error, "");
  EXPECT_EQ(ref.samples, expected);
}

TEST_F(HostAudio, StereoThroughTwoAmplifiersAndMonoThroughTheSplitter) {
  scanOnly({systemPlugin("amp_1181.so"), systemPlugin("split_1406.so")});
  ASSERT_EQ(setup(u"Simple amplifier", 2), 0);
  storePreset("LADSPA-1181-amp", "Louder", "6c6f75646572.preset", "ladspa-preset 1\nid=1181\n0=6\n");
  ASSERT_EQ(bridge->LoadPersistData("Louder"), 0);
  const std::vector<int16_t> stereo{1000, -1000, 16000, -16000, 3, -3};
  EXPECT_EQ(joined(run(stereo)), (std::vector<int16_t>{1995, -1996, 31924, -31925, 5, -6}));
  const Reference amp = applyPlugin(folder / "amp", stereo,
                                    {systemPlugin("amp_1181.so"), "amp", {"6"}, 2, true});

  ASSERT_EQ(setup(u"Mono to Stereo splitter", 1), 0);
  ASSERT_EQ(bridge->GetNumOutChans(), 2);
  const std::vector<int16_t> mono{1, -2, 32767, -32768, 12345};
  const std::vector<int16_t> split{1, 1, -2, -2, 32767, 32767, -32768, -32768, 12345, 12345};
  const std::vector<Delivered> splitCalls = run(mono);
  EXPECT_EQ(joined(splitCalls), split);
  ASSERT_EQ(splitCalls.size(), 1u);
  EXPECT_EQ(splitCalls[0].outChannels, 2);

  if (!amp.skip.empty()) GTEST_SKIP() << amp.skip;
  ASSERT_EQ(amp.error, "");
  EXPECT_EQ(amp.samples, (std::vector<int16_t>{1995, -1996, 31924, -31925, 5, -6}));
  const Reference ref = applyPlugin(folder / "split", mono, {systemPlugin("split_1406.so"), "split", {}});
  ASSERT_EQ(ref.error, "");
  EXPECT_EQ(ref.samples, split);
}

// A one-input, two-output plug-in on stereo: an instance a channel, the left keeping its
// instance's first output and the right its instance's second, over blocks that carry
// the state on; as applyplugin gives each side run alone. The splitter's two outputs
// are its input, so the sample comes back as it went in. (applyplugin runs a plug-in in
// place, its input the first output's buffer; the two reverbs read their input again
// after writing that output, so applyplugin cannot say what they give.)
TEST_F(HostAudio, OneInputTwoOutputPluginsRunOnStereoAsAnInstanceAChannel) {
  scanOnly({systemPlugin("split_1406.so"), systemPlugin("hilbert_1440.so"),
            systemPlugin("comb_splitter_1411.so"), systemPlugin("bode_shifter_1431.so")});
  constexpr size_t kFrames = 2 * 2048 + 700;
  std::vector<int16_t> stereo(kFrames * 2);
  for (size_t f = 0; f < kFrames; ++f) {
    stereo[2 * f] = int16_t((f % 97) * 300 - 14000);              // a ramp on the left
    stereo[2 * f + 1] = f % 500 == 0 ? int16_t(20000) : int16_t(0);  // clicks on the right
  }
  const struct {
    const char16_t* name;
    const char* file;
    const char* label;
    std::vector<std::string> controls;  // the plug-in's defaults, from its hints
  } rows[] = {
      {u"Mono to Stereo splitter", "split_1406.so", "split", {}},
      {u"Hilbert transformer", "hilbert_1440.so", "hilbert", {}},
      {u"Comb Splitter", "comb_splitter_1411.so", "combSplitter", {"172"}},
      {u"Bode frequency shifter", "bode_shifter_1431.so", "bodeShifter", {"0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_EQ(setup(row.name, 2), 0);
    EXPECT_EQ(bridge->GetNumOutChans(), 2);
    EXPECT_EQ(bridge->GetBufferSize(), 8192);
    const std::vector<Delivered> got = run(stereo);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].outChannels, 2);
    const std::vector<int16_t> ours = joined(got);
    if (std::string(row.label) == "split") {
      EXPECT_EQ(ours, stereo);
    }
    const Reference ref = applyPlugin(folder / row.label, stereo,
                                      {systemPlugin(row.file), row.label, row.controls, 2, true, true});
    if (!ref.skip.empty()) GTEST_SKIP() << ref.skip;
    ASSERT_EQ(ref.error, "");
    EXPECT_EQ(ours, ref.samples);
  }
}

// Every 16-bit value through the inverter, and the amplifier at 0 and +6 dB, as
// applyplugin gives them, but for its wrap of full scale.
TEST_F(HostAudio, EveryValueConvertsAsApplypluginDoes) {
  scanOnly({systemPlugin("inv_1429.so"), systemPlugin("amp_1181.so")});
  std::vector<int16_t> every;
  for (int v = -32768; v <= 32767; ++v) every.push_back(int16_t(v));
  const struct {
    const char16_t* name;
    const char* label;
    const char* file;
    std::vector<std::string> controls;
    const char* preset;
  } rows[] = {
      {u"Inverter", "inv", "inv_1429.so", {}, nullptr},
      {u"Simple amplifier", "amp", "amp_1181.so", {"0"}, "ladspa-preset 1\nid=1181\n0=0\n"},
      {u"Simple amplifier", "amp", "amp_1181.so", {"6"}, "ladspa-preset 1\nid=1181\n0=6\n"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.label) + (row.controls.empty() ? "" : " " + row.controls[0]));
    ASSERT_EQ(setup(row.name, 1), 0);
    if (row.preset) {
      storePreset("LADSPA-1181-amp", "Row", "726f77.preset", row.preset);
      ASSERT_EQ(bridge->LoadPersistData("Row"), 0);
    }
    const std::vector<int16_t> ours = joined(run(every));
    const Reference ref = applyPlugin(folder / std::to_string(n++), every,
                                      {systemPlugin(row.file), row.label, row.controls});
    if (!ref.skip.empty()) GTEST_SKIP() << ref.skip;
    ASSERT_EQ(ref.error, "");
    ASSERT_EQ(ours.size(), ref.samples.size());
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] == ref.samples[i]) continue;
      ++differing;
      // Only where applyplugin wrapped a full-scale output round.
      EXPECT_EQ(ours[i], 32767) << "at input " << every[i];
      EXPECT_EQ(ref.samples[i], -32768) << "at input " << every[i];
    }
    if (std::string(row.label) == "inv") {
      EXPECT_EQ(differing, 1);
    }
  }
}

class OwnPlugins : public BridgeFixture {};

// A plug-in that leaves the rounding mode changed changes nothing of ours, and it runs
// under the default environment whatever ours is.
TEST_F(OwnPlugins, PluginCodeRunsInTheDefaultFloatingPointEnvironment) {
  scanOnly({testPluginFolder() / "bl_test_special.so"});
  ASSERT_EQ(setup(u"Special rounding up", 1), 0);
  const std::vector<int16_t> in{100, -100, 3, -3};
  ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
  const std::vector<int16_t> out = joined(run(in));
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(mode, FE_DOWNWARD);
  EXPECT_EQ(out, in);
  run(in);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST_F(OwnPlugins, ACrashingPluginEndsTheProgram) {
  scanOnly({testPluginFolder() / "bl_test_special.so"});
  ASSERT_EQ(setup(u"Special crash", 1), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(run({1, 2, 3}), "");
}

}  // namespace
}  // namespace processing_testing
