#pragma once
// The rules of the processing commands' option dialogs, apart from their windows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace processing {

// A digits-only number from 0 to 2147483647 (a larger one would wrap as an integer).
std::optional<int64_t> parsePercent(std::string_view text);

// A digits-only rate of 1 or more whose byte rate (rate x channels x 2) fits the files'
// 32-bit field: up to 2147483647 mono and 1073741823 stereo. Later code divides by it.
std::optional<uint32_t> parseSampleRate(std::string_view text, uint16_t channels);

// The rate list of the sample-rate dialog.
const std::vector<std::string>& sampleRateItems();
// The last item, searching from the end, whose value div 100 equals rate div 100; -1 for
// none.
int sampleRateItemFor(uint32_t rate);

// The convert list for a sample of `channels`: "Mono to stereo" alone, or the three
// stereo-to-mono choices.
std::vector<std::string> convertItems(uint16_t channels);

// What the option sliders' positions mean, shown beside them.
// Quantise level 0..8: the bits of the 16 it keeps.
std::string quantiseReading(int level);
// Strip-silence gap: the quiet frames a later silent run needs.
std::string gapReading(int gap, uint16_t channels);
// Strip-silence threshold: the amplitude below which a frame is quiet, and its level.
std::string thresholdReading(int threshold);

}  // namespace processing
