#pragma once
// The batch window's list and what it hands the sampler: the texts of an entry, the
// sampler's name of a file, and the SendSample of each file and the key map after the
// last. Pure functions of a file's path, what the format check found and the settings
// the batch started with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/WavParser.h"
#include "export/KeymapModel.h"
#include "transfer/SamplerDriver.h"
#include "transfer/TransferPlan.h"

namespace transfer {

// The data size in whole kilobytes: "12kb".
std::string batchSizeText(int64_t dataSize);
// An entry: the file's full path, its size, then its low, root and high key ("None").
std::vector<std::string> batchEntryTexts(const std::string& path, int64_t dataSize);

// The file's name on the sampler: the file-name part without its extension, cut to 12
// characters for type 2 and to 9 for type 5 (even when two names then collide).
std::string batchSampleName(const std::string& path, uint8_t samplerType);
// Every file but a WAV one holds big-endian samples, by the reader's own rule.
bool batchSourceBigEndian(const std::string& path);

// What a batch starts with, taken once when it starts.
struct BatchSettings {
  int32_t position = 0;      // the window's Position
  int32_t sampleOffset = 0;  // the profile's
  uint8_t samplerType = 0;
  bool autoMap = false;  // "Auto map" ticked
  exporting::KeymapSnapshot keymap;
};

// The sampler's number of file n (from 1): position + offset + n − 1.
int32_t batchNumber(int32_t n, const BatchSettings& settings);

// The SendSample of file n (from 1) with the format the check found; the caller adds
// Next and Failed. Only type 4 with Auto map places keys with the sample.
SampleSend batchSampleSend(const std::string& path, const analysis::WaveCheckReport& format,
                           int32_t n, const BatchSettings& settings);

// The key map after `sent` files: types 2, 3 and 5 with Auto map, nothing otherwise.
// The sample name stays empty: types 2 and 5 take the sent names through SetNameSource.
std::optional<PlannedMapping> batchMapping(const BatchSettings& settings, int32_t sent);
// Types 2 and 5 map by the names sent.
bool batchMapTakesNames(uint8_t samplerType);

}  // namespace transfer
