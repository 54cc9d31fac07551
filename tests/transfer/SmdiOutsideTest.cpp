// Byte order both ways checked by sox, apart from the driver's own swap: what a sampler
// stores is sox's big-endian rendering of the file sent, and what is fetched is sox's
// little-endian rendering of the sampler's big-endian data.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/OutsideTools.h"
#include "support/TempFolder.h"
#include "transfer/SmdiFixture.h"

namespace {

using namespace testing_support;
using SmdiOutside = SmdiTransferFixture;

// Treats a tool's text output as raw bytes for comparison with sample data.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(SmdiOutside, SentDataIsSoxsBigEndianRendering) {
  // soxMissing returns a reason when sox cannot be run, and the test is then skipped rather than
  // failed.
  if (const std::string missing = soxMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder("blsmdisox");
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::string wav = (folder.path() / ("t" + std::to_string(channels) + ".wav")).string();
    // Half a second of a 440 Hz sine at 44100 Hz, 16-bit: 22050 frames, so 44100 data bytes per
    // channel.
    const auto made = runTool(*findTool("sox"), {"-n", "-r", "44100", "-b", "16", "-c",
                                                 std::to_string(channels), wav, "synth", "0.5",
                                                 "sine", "440"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // These little-endian samples are what the driver is given; the big-endian rendering of the
    // same file is the expected result.
    const auto little = soxSamples({wav});
    ASSERT_TRUE(little[0]);
    const auto big = runTool(*findTool("sox"), {wav, "-t", "raw", "-e", "signed", "-b", "16", "-B", "-"});
    ASSERT_EQ(big.exitCode, 0) << big.err;

    // With 0x8000-byte packets the mono data (44100 bytes) needs two packets and the stereo data
    // (88200 bytes) three, so packet boundaries are crossed.
    sampler.packetLength = 0x8000;
    transfer::SampleSend send = batchSend(bytesOf(*little[0]));
    send.Channels = uint8_t(channels);
    send.Linked = channels == 2;
    send.OutChannels = uint8_t(channels);
    // Length counts the bytes of one channel: 44100 for both the mono and the stereo file.
    send.Length = int32_t(little[0]->size() / size_t(channels));
    driver.SendSample(send);
    run();
    ASSERT_EQ(sampler.samples().count(5), 1u);
    EXPECT_EQ(sampler.samples().at(5).channels, channels);
    // The stored bytes must equal sox's big-endian output, so the driver's swap agrees with sox's
    // for every sample.
    EXPECT_EQ(sampler.samples().at(5).data, bytesOf(big.out));
  }
}

TEST_F(SmdiOutside, FetchedDataIsSoxsLittleEndianRendering) {
  if (const std::string missing = soxMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TempFolder folder("blsmdisox");
  std::mt19937 random(23);
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    // With 0x1000-byte packets the stereo data, 8012 bytes, splits into 4096 + 3916, while the
    // mono data, 4012 bytes, fits in one short packet.
    std::vector<uint8_t> data(4000u * size_t(channels) + 12);  // a short last packet
    for (uint8_t& b : data) b = uint8_t(random());
    const std::string raw = (folder.path() / "in.raw").string();
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                               std::streamsize(data.size()));
    // sox reads the random bytes as big-endian signed 16-bit samples and writes them back
    // little-endian, the expected content of the fetched stream.
    const auto little = runTool(*findTool("sox"), {"-t", "raw", "-r", "44100", "-e", "signed", "-b",
                                                   "16", "-c", std::to_string(channels), "-B", raw,
                                                   "-t", "raw", "-L", "-"});
    ASSERT_EQ(little.exitCode, 0) << little.err;
    sampler.store(3, SimSmdiSampler::sample("RAW", data, uint8_t(channels)));
    sampler.packetLength = 0x1000;
    Received got;
    driver.ReceiveSample(3, got.proc());
    run();
    // The callback reports the channels, the rate rebuilt from the stored period (22676 gives
    // 44099) and the total byte count.
    ASSERT_EQ(got.args, (std::vector<int64_t>{channels, 44099, int64_t(data.size())}));
    EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()), bytesOf(little.out));
  }
}

}  // namespace
