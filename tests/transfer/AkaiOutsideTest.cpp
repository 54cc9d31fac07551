// What the driver sent, as an outside reader sees it: the simulated sampler's samples
// written to an Akai disk image and read back by akaiextract (gigtools), its WAV read by
// sox.

#include <gtest/gtest.h>

#include "support/AkaiDiskImage.h"
#include "support/OutsideTools.h"
#include "support/TempFolder.h"
#include "transfer/AkaiFixture.h"

namespace {

using namespace testing_support;

using AkaiOutside = AkaiFixture;

TEST_F(AkaiOutside, AkaiextractListsTheSentSampleAtItsRate) {
  for (const uint32_t rate : {44100u, 22050u}) {
    SCOPED_TRACE(rate);
    sampler = SimAkaiSampler();
    transfer::SampleSend send = batchSend(rampBytes(2500));
    send.Rate = rate;
    driver.SendSample(send);
    run();
    ASSERT_EQ(sampler.samples().size(), 1u);
    TempFolder folder("blakai");
    const AkaiExtract extract = akaiExtract(akaiDiskImage(sampler), folder.path());
    if (!extract.skip.empty()) GTEST_SKIP() << extract.skip;
    if (!soxMissing().empty()) GTEST_SKIP() << soxMissing();
    EXPECT_EQ(extract.exitCode, 0) << extract.listing;
    EXPECT_NE(extract.listing.find("'KICK 1'"), std::string::npos) << extract.listing;
    EXPECT_NE(extract.listing.find("Number of samples: 1250 (" + std::to_string(rate) + " Hz)"), std::string::npos)
        << extract.listing;
    const auto samples = soxSamples({(extract.out / "KICK 1.wav").string()});
    ASSERT_TRUE(samples[0]);
    const std::vector<uint8_t> source = rampBytes(2500);
    EXPECT_EQ(*samples[0], std::string(source.begin(), source.end()));
  }
}

}  // namespace
