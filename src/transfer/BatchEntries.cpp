/*
 * Turns one batch file and the settings taken when the batch started into what the window lists
 * and what the sampler receives: the entry texts, the sample name, the SendSample arguments and,
 * after the last file, the key map. Sample numbers count from position plus offset. Key placement
 * depends on the type: type 4 places keys with each sample, while types 2, 3 and 5 map once after
 * all files.
 */
#include "transfer/BatchEntries.h"

#include <algorithm>
#include <limits>

#include "export/SaveNames.h"
#include "transfer/NameCharacters.h"

namespace transfer {

namespace {

constexpr const char* kNoKey = "None";
constexpr size_t kYamahaNameChars = 12;  // type 2
constexpr size_t kAkaiNameChars = 9;     // type 5

// Clamps a 64-bit offset or size into 0..INT32_MAX, so a negative value becomes 0 and an oversized
// one stops at the top instead of wrapping.
int32_t fitted(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// The types whose key map is a separate step after all files; type 4 instead carries its keys in
// each sample's send.
bool mapsAfterFiles(uint8_t samplerType) {
  return samplerType == 2 || samplerType == 3 || samplerType == 5;
}

}  // namespace

// Whole kilobytes, rounded down: 12800 bytes gives 12, shown as "12kb".
std::string batchSizeText(int64_t dataSize) { return std::to_string(dataSize / 1024) + "kb"; }

std::vector<std::string> batchEntryTexts(const std::string& path, int64_t dataSize) {
  return {path, batchSizeText(dataSize), kNoKey, kNoKey, kNoKey};
}

std::string batchSampleName(const std::string& path, uint8_t samplerType) {
  const std::string stem = exporting::splitName(path).stem;
  if (samplerType == 2) return firstCharacters(stem, kYamahaNameChars);
  if (samplerType == 5) return firstCharacters(stem, kAkaiNameChars);
  return stem;
}

bool batchSourceBigEndian(const std::string& path) { return !analysis::IsWavName(path); }

// With position 10 and offset 1, file 1 gets 10 + 1 + 1 - 1 = 11 and file 3 gets 13.
int32_t batchNumber(int32_t n, const BatchSettings& settings) {
  return settings.position + settings.sampleOffset + n - 1;
}

SampleSend batchSampleSend(const std::string& path, const analysis::WaveCheckReport& format,
                           int32_t n, const BatchSettings& settings) {
  SampleSend send;
  send.Name = batchSampleName(path, settings.samplerType);
  send.Number = batchNumber(n, settings);
  send.Start = fitted(format.dataOffset);
  // At least 1, so a report of zero channels cannot divide by zero; 8000 data bytes in 2 channels
  // give a length of 4000.
  const int64_t channels = std::max<int64_t>(format.channels, 1);
  send.Length = fitted(format.dataSize / channels);
  send.Channels = uint8_t(format.channels);
  send.Rate = format.rate;
  send.Bits = uint8_t(format.bits);
  send.Linked = true;
  send.RegionOnly = true;
  send.OutChannels = uint8_t(format.channels);
  send.Index = n;
  send.Batch = true;
  send.SourceBigEndian = batchSourceBigEndian(path);
  if (settings.samplerType == 4 && settings.autoMap) {
    // The running key is the bank's key of sample n: chromatic from the base
    // note, or the n-th white key; clamped so that no key leaves the MIDI range.
    const exporting::KeyRange range = exporting::keyRange(n, settings.keymap);
    send.RootKey = uint8_t(exporting::bankKey(n, settings.keymap));
    send.LowKey = uint8_t(range.low);
    send.HighKey = uint8_t(range.high);
  }
  return send;
}

bool batchMapTakesNames(uint8_t samplerType) { return samplerType == 2 || samplerType == 5; }

std::optional<PlannedMapping> batchMapping(const BatchSettings& settings, int32_t sent) {
  if (!settings.autoMap || !mapsAfterFiles(settings.samplerType)) return std::nullopt;
  const exporting::KeymapSnapshot& keymap = settings.keymap;
  PlannedMapping mapping;
  mapping.bankName = keymap.name;
  mapping.baseNote = uint8_t(exporting::baseNote(keymap));
  mapping.interval = uint8_t(keymap.interval);
  mapping.whiteKeysOnly = keymap.whiteKeys;
  mapping.count = int32_t(uint16_t(sent));
  // The number of file 1, so the map starts on the first sample the batch sent.
  mapping.firstNumber = settings.position + settings.sampleOffset;
  return mapping;
}

}  // namespace transfer
