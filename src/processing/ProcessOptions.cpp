/*
 * Parses the dialogs' number fields and builds the list items and the slider readings shown beside
 * them. Each function stands alone; they share only the rate list and the digit parser.
 */
#include "processing/ProcessOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/NumberText.h"

namespace processing {
namespace {

// Only the digits 0-9 are taken, with no sign, space or point, and leading zeros pass ("007" is
// 7). The limit is checked after each digit, so with the limits used here value * 10 cannot
// overflow.
std::optional<uint64_t> digitsOnly(std::string_view text, uint64_t most) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
    if (value > most) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<int64_t> parsePercent(std::string_view text) {
  const auto value = digitsOnly(text, uint64_t(std::numeric_limits<int32_t>::max()));
  if (!value) return std::nullopt;
  return int64_t(*value);
}

std::optional<uint32_t> parseSampleRate(std::string_view text, uint16_t channels) {
  // A channel count of 0 is treated as mono.
  const uint64_t bytesPerSecond = 2u * std::max<uint16_t>(channels, 1);
  const uint64_t most = std::min<uint64_t>(std::numeric_limits<int32_t>::max(),
                                           std::numeric_limits<uint32_t>::max() / bytesPerSecond);
  const auto value = digitsOnly(text, most);
  if (!value || *value < 1) return std::nullopt;
  return uint32_t(*value);
}

const std::vector<std::string>& sampleRateItems() {
  static const std::vector<std::string> items = {"48000", "44100", "22050", "11025"};
  return items;
}

int sampleRateItemFor(uint32_t rate) {
  const std::vector<std::string>& items = sampleRateItems();
  // The four rates have distinct hundreds, so at most one matches: 44150 gives 441 and picks
  // "44100", and 22000 picks "22050".
  for (int i = int(items.size()) - 1; i >= 0; --i)
    if (std::stoul(items[size_t(i)]) / 100 == rate / 100) return i;
  return -1;
}

std::vector<std::string> convertItems(uint16_t channels) {
  // Any count but 1, including 0, gets the stereo choices.
  if (channels == 1) return {"Mono to stereo"};
  return {"Use Left Channel", "Use Right Channel", "Merge Channels"};
}

// Level l keeps the multiples of 2^(16 - l): 2^l values, l bits.
std::string quantiseReading(int level) {
  if (level <= 0) return "0 bits (silence)";
  return std::to_string(level) + (level == 1 ? " bit" : " bits");
}

// A later silent run counts channels x gap quiet frames.
std::string gapReading(int gap, uint16_t channels) {
  // The product is taken as int64 so a large gap cannot overflow: a gap of 10 in stereo reads "20
  // frames".
  return std::to_string(int64_t(gap) * std::max<uint16_t>(channels, 1)) + " frames";
}

std::string thresholdReading(int threshold) {
  // A threshold of 0 is measured as 1 to keep log10 finite, so 0 reads as -90.3 dBFS and 32768 as
  // 0.0.
  const double level = 20.0 * std::log10(std::max(threshold, 1) / 32768.0);
  return std::to_string(threshold) + " (" + analysis::fixedDecimals(level, 1, 0) + " dBFS)";
}

}  // namespace processing
