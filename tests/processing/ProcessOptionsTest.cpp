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
