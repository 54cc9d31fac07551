// The option dialogs' rules: which texts let OK through, and the rate the list selects.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "processing/ProcessOptions.h"

namespace {

TEST(ProcessOptions, PercentTexts) {
  struct Row {
    std::string text;
    std::optional<int64_t> want;
  };
  const std::vector<Row> rows = {
      {"100", 100}, {"0", 0}, {"2147483647", 2147483647},
      {"2147483648", std::nullopt}, {"99999999999", std::nullopt},
      {"-5", std::nullopt}, {"", std::nullopt}, {"1e3", std::nullopt}, {" 5", std::nullopt},
      {"+5", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("\"" + r.text + "\"");
    EXPECT_EQ(processing::parsePercent(r.text), r.want);
  }
}

TEST(ProcessOptions, SampleRateTexts) {
  struct Row {
    std::string text;
    uint16_t channels;
    std::optional<uint32_t> want;
  };
  const std::vector<Row> rows = {
      {"12345", 1, 12345u},          {"22050", 2, 22050u},
      {"abc", 1, std::nullopt},      {"0", 1, std::nullopt},
      {"-5", 1, std::nullopt},       {"", 1, std::nullopt},
      {"2147483647", 1, 2147483647u}, {"2147483648", 1, std::nullopt},
      {"1073741823", 2, 1073741823u}, {"1073741824", 2, std::nullopt},
      {"4294967296", 1, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("\"" + r.text + "\" channels " + std::to_string(r.channels));
    EXPECT_EQ(processing::parseSampleRate(r.text, r.channels), r.want);
  }
}

TEST(ProcessOptions, RateListSelectsByHundreds) {
  struct Row {
    uint32_t rate;
    int want;
  };
  const std::vector<Row> rows = {{44150, 1}, {44100, 1}, {44199, 1}, {44200, -1}, {32000, -1},
                                 {11025, 3}, {48099, 0}, {22000, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.rate));
    EXPECT_EQ(processing::sampleRateItemFor(r.rate), r.want);
  }
}

}  // namespace

// The quantise slider's level l keeps multiples of 2^(16 - l): 2^l steps of the 16-bit
// range, that is l bits; level 0 keeps none.
TEST(ProcessOptions, QuantiseReadings) {
  const std::vector<std::pair<int, std::string>> rows = {
      {0, "0 bits (silence)"}, {1, "1 bit"}, {2, "2 bits"}, {4, "4 bits"}, {8, "8 bits"}};
  for (const auto& [level, want] : rows) {
    SCOPED_TRACE(level);
    EXPECT_EQ(processing::quantiseReading(level), want);
  }
}

// A later silent run is channels x gap quiet frames long.
TEST(ProcessOptions, GapReadings) {
  struct Row {
    int gap;
    uint16_t channels;
    std::string want;
  };
  const std::vector<Row> rows = {{10, 1, "10 frames"},      {2000, 1, "2000 frames"},
                                 {2000, 2, "4000 frames"},  {15000, 1, "15000 frames"},
                                 {15000, 2, "30000 frames"}, {10, 2, "20 frames"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.gap) + " x" + std::to_string(r.channels));
    EXPECT_EQ(processing::gapReading(r.gap, r.channels), r.want);
  }
}

// A frame is quiet below threshold t; as a level, 20 log10(t / 32768) dB of full scale:
// log10(32768) = 4.51545, log10(20) = 1.30103, log10(61) = 1.78533.
TEST(ProcessOptions, ThresholdReadings) {
  const std::vector<std::pair<int, std::string>> rows = {
      {1, "1 (-90.3 dBFS)"}, {20, "20 (-64.3 dBFS)"}, {61, "61 (-54.6 dBFS)"}};
  for (const auto& [threshold, want] : rows) {
    SCOPED_TRACE(threshold);
    EXPECT_EQ(processing::thresholdReading(threshold), want);
  }
}
